#pragma once
#include "run/RunOptions.h"
#include "run/TempFileLedger.h"

// What zelk-run answers when it cannot run the action at all (a bad command line, a
// package that cannot be opened or costed). Any other exit status is the action's result.
constexpr int kRunNotStarted = 2;

// Runs one action of a package in this process, as the installer would, without installing
// anything: opens the package, sets the properties, runs costing, ZelkStartup, the action
// and ZelkCleanup, prints their log lines as they come and then the properties that the
// action writes back. Answers the action's result (0 or 1603), or kRunNotStarted. Every
// file that Zelk's code made is removed at the end; the listener, when there is one, is told
// of each file made and removed, and of those that could not be removed nothing is said.
int RunOneAction(const RunOptions& options, TempFileLedger::Listener* listener = nullptr);
