#pragma once
#include <cstdint>
#include <string>

#include "call/CallWords.h"

// Why a 32-bit call left the stack unbalanced, from the figures the call primitive measured:
// what it pushed for the words and how far the function moved the stack pointer up. A
// stdcall function should remove every pushed byte ("removed 0 of 12 bytes: a cdecl
// function?", "removed 16 of 12: it takes 4 arguments, 3 were described"), a cdecl one none
// ("removed 12, expected 0 ...").
std::string StackImbalanceText(std::uint32_t bytesPushed, std::int32_t bytesRemoved, CallConvention convention);
