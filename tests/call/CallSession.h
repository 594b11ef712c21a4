#pragma once
#include <string>

#include <gtest/gtest.h>

#include "call/ArgWord.h"
#include "support/RaisedFailure.h"
#include "support/TestSession.h"

// A fresh session on the call package for every test, so that properties written by one
// test are never seen by another.
class CallSessionTest : public testing::Test {
 protected:
  CallSessionTest() : session_("call.msi") {}

  MSIHANDLE Handle() const { return session_.Handle(); }
  std::string Property(const char* name) const { return session_.Property(name); }
  void SetProperty(const char* name, const std::string& value) { session_.SetProperty(name, value.c_str()); }

  TestSession session_;
};

// The text that a word pushed for a "STRING" argument points to.
inline std::string TextAt(ArgWord word) { return reinterpret_cast<const char*>(word); }
