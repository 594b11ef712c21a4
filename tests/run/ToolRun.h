#pragma once
#include <windows.h>

#include <string>
#include <vector>

// One run of zelk-run.exe as a child process, with a temporary folder of its own (so that
// what it leaves there can be listed exactly while other tests run beside it) and its
// standard output and error caught in files.
struct ToolRun {
  DWORD exitCode = 0;
  std::vector<std::string> output;  // lines of standard output, line ends removed
  std::string errors;               // standard error as it stands
  std::vector<std::string> leftInTemp;
};

// arguments are put on the command line as they stand.
ToolRun RunZelkRun(const std::string& arguments);
