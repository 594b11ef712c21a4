#pragma once
#include <cstdint>

#include "call/ArgWord.h"

// An expectation that differs between Zelk.dll (32-bit words) and Zelk64.dll (64-bit words).
template <class T>
T ByWordWidth(T in32, T in64) {
  return sizeof(ArgWord) == 4 ? in32 : in64;
}
