#pragma once
#include "run/RunOptions.h"

// What zelk-run answers when it cannot run the action at all (a bad command line, a
// package that cannot be opened or costed). Any other exit status is the action's result.
constexpr int kRunNotStarted = 2;

// Runs one action of a package in this process, as the installer would, without installing
// anything: opens the package, sets the properties, runs costing, ZelkStartup, the action
// and ZelkCleanup, prints their log lines as they come and then the properties that the
// action writes back. Answers the action's result (0 or 1603), or kRunNotStarted.
int RunOneAction(const RunOptions& options);
