#pragma once
#include <string>

// Where the checking machine keeps the system DLLs of a package's width, to read the exports
// and names of the DLLs that a module takes from the system.
struct SystemFolder {
  std::string path;
  std::string origin;    // for messages: "the system folder C:\Windows\SysWOW64"
  bool standIn = false;  // Wine's DLLs, whose export lists are close to the system's but not its own
};

// On Windows the system folder of that width; on Linux the folder of Wine's PE DLLs of that
// width (found through WINEDLLPATH and the library folders Wine installs into). False when
// there is none.
bool HostSystemFolder(bool x64, SystemFolder& folder);

// Whether a readable file of this name (tried as given and in lower case) is in the folder.
bool HasFileNamed(const std::string& folder, const std::string& name);
