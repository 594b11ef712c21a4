#pragma once
#include <gtest/gtest.h>

#include "base/ZelkException.h"

// The failure that action raises; a test failure (and kind -1) when it raises none.
template <class Action>
CZelkException RaisedFailure(Action&& action) {
  try {
    action();
  } catch (const CZelkException& failure) {
    return failure;
  }
  ADD_FAILURE() << "no CZelkException was raised";
  return CZelkException(-1, "");
}
