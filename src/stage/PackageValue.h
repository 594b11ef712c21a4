#pragma once
#include <windows.h>
#include <msi.h>

#include <climits>
#include <string>

#include "stage/Startup.h"
#include "stage/StartupState.h"

// Where a start-up runs when no row of InstallExecuteSequence runs it (a DoAction, say).
constexpr long kOutsideSequence = LONG_MAX;

// The value that the package itself gives a property by the time a start-up runs.
struct PackageValue {
  DataOrigin origin = DataOrigin::kNone;
  std::string value;
  std::string action;  // the set-property action, for kSetPropertyAction
};

// What the package gives properties at one start-up, as the installer gives them: the value
// of the last set-property action that targets the property and ran before this start-up (its
// row in InstallExecuteSequence comes before this start-up's and its condition holds),
// formatted now, with the values current at this start-up; else the value of the property's
// Property row; else none. A value from anywhere else (the command line, a custom action of
// another kind) is not the package's. Only a property that set-property actions target costs
// more installer calls than the two queries of its row and its actions.
class PackageValues {
 public:
  // startupsBefore: how many start-ups ran before this one in the session.
  PackageValues(MSIHANDLE session, MSIHANDLE database, unsigned startupsBefore);
  PackageValues(const PackageValues&) = delete;
  PackageValues& operator=(const PackageValues&) = delete;

  PackageValue Of(const char* property);
  // Where this start-up runs: of the rows of InstallExecuteSequence whose actions run
  // ZelkStartup and whose conditions hold, the one after those of the start-ups before it;
  // kOutsideSequence when there is none (then no set-property action counts as run before
  // it). Looked up once, and only when needed.
  long StartupSequence();

 private:
  MSIHANDLE session_;
  MSIHANDLE database_;
  unsigned startupsBefore_;
  bool startupFound_ = false;
  long startupSequence_ = kOutsideSequence;
};
