#pragma once
#include <windows.h>
#include <msi.h>

#include <string>

// Where an action stands in the package's InstallExecuteSequence, and on which condition it
// runs there.
struct SequenceRow {
  bool found = false;  // false: the sequence has no row for the action, or one without a number
  long sequence = 0;
  std::string condition;  // empty: none
};

SequenceRow ExecuteSequenceRowOf(MSIHANDLE database, const char* action);

// Whether a sequence row's condition holds in the session now: one that is empty always
// does, one the installer cannot read never does (the installer skips such a row too).
bool ConditionHolds(MSIHANDLE session, const std::string& condition);
