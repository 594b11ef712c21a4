#pragma once
#include <string>
#include <vector>

#include "stage/HandoverRecord.h"

// Where the value that an in-script action's record carries as CustomActionData came from.
enum class DataOrigin {
  kNone,               // the package gives the property no value: the record carries none
  kPropertyRow,        // the property's row in the Property table
  kSetPropertyAction,  // a set-property action that ran before start-up, formatted by start-up
  kSetInInstallation,  // an action of this installation, after an earlier start-up
};

// The records that start-up gave the in-script actions of its session, for a start-up that
// runs again later in the same session (sequenced after the immediate actions whose values
// those actions take): it gives them their records anew without staging or copying anything
// again. Kept in a private property of the session, which no other program of the user
// reaches, from start-up to clean-up. The records are kept without the package's data,
// which may be a secret of the package: the later start-up reads it from the action's
// property.
constexpr const char* kStartupStateProperty = "ZelkStartupState";

struct HandedOver {
  std::string action;   // the in-script CustomAction row, named like the property
  std::string section;  // the section it runs
  DataOrigin origin = DataOrigin::kNone;
  std::string originAction;  // the set-property action, for kSetPropertyAction
  HandoverRecord record;     // as start-up gave it, without the package's data
};

struct StartupState {
  unsigned startupsRun = 0;  // how many start-ups of the session have kept it
  std::vector<HandedOver> records;
};

std::string FormatStartupState(const StartupState& state);
// false for any text that is not a whole state of this format.
bool ParseStartupState(const std::string& text, StartupState& state);
