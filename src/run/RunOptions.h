#pragma once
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
};

// Reads argv[1 ..]; false with a one-line reason in error when the line is not usable.
bool ParseRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error);

// "DLL0" .. "DLL1000" exactly as the exports are named; -1 for anything else.
int ActionNumberOf(const std::string& exportName);
