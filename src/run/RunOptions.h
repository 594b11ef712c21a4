#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The command line of zelk-run: PACKAGE.msi DLLn [--deferred] [NAME=VALUE ...], or --version.
struct RunOptions {
  bool version = false;  // print the version and run nothing
  std::string package;
  int actionNumber = -1;                                        // n of DLLn
  bool deferred = false;                                        // run as from the installation script
  std::vector<std::pair<std::string, std::string>> properties;  // in command-line order
  // Not for users: --child-ledger=N, put in front of the rest of the line by a zelk-run that
  // runs the action in a child process of itself. N is the handle (in decimal) of the pipe
  // through which this child tells its parent the files it makes and its answer.
  std::uintptr_t childLedger = 0;
};

// The option that makes a zelk-run the child of another; its value follows it.
constexpr const char* kChildLedgerOption = "--child-ledger=";

// Reads argv[1 ..]; false with a one-line reason in error when the line is not usable.
bool ParseRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error);

// "DLL0" .. "DLL1000" exactly as the exports are named; -1 for anything else.
int ActionNumberOf(const std::string& exportName);
