#pragma once
#include <functional>
#include <string>

#include "WindowsApiTable.h"

// The file name of the Windows API table, which the build writes and the release puts beside
// zelk-check.
constexpr const char* kApiTableFileName = "windows-api.txt";

// The table that this checker reads: the file that the environment variable
// ZELK_CHECK_API_TABLE names, or the one beside the program. False, with the path and the
// reason in error, when it cannot be read or is no table.
bool LoadToolApiTable(CWindowsApiTable& table, std::string& error);

// The table, read when a check first asks for it: a package that calls no system DLL never
// pays for reading it.
class CLazyApiTable {
 public:
  using Loader = std::function<bool(CWindowsApiTable&, std::string&)>;
  explicit CLazyApiTable(Loader load) : load_(std::move(load)) {}

  // The table; null when it cannot be read (Error says why).
  const CWindowsApiTable* Get();
  bool Tried() const { return tried_; }
  const std::string& Error() const { return error_; }

 private:
  Loader load_;
  bool tried_ = false;
  bool loaded_ = false;
  CWindowsApiTable table_;
  std::string error_;
};
