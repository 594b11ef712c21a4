#include <algorithm>
#include <cstdlib>
#include <vector>

#include "SystemFolder.h"

namespace {

// Wine installs its PE DLLs of each machine in LIBDIR/wine/<machine>-windows; WINEDLLPATH
// names further folders laid out the same way. The library folders are those of the usual
// installations: Debian's multiarch folders, the default prefixes, and WineHQ's own packages.
std::vector<std::string> WineDllFolders(const std::string& machineFolder) {
  std::vector<std::string> folders;
  if (const char* path = std::getenv("WINEDLLPATH")) {
    std::string list = path;
    std::size_t start = 0;
    while (start <= list.size()) {
      const std::size_t end = std::min(list.find(':', start), list.size());
      const std::string entry = list.substr(start, end - start);
      if (!entry.empty()) {
        folders.push_back(entry + "/" + machineFolder);
        folders.push_back(entry);
      }
      start = end + 1;
    }
  }
  for (const char* libdir : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/i386-linux-gnu", "/usr/lib/aarch64-linux-gnu",
                             "/usr/local/lib", "/usr/lib", "/usr/lib64", "/usr/lib32", "/opt/wine-stable/lib64",
                             "/opt/wine-stable/lib", "/opt/wine-devel/lib64", "/opt/wine-devel/lib"})
    folders.push_back(std::string(libdir) + "/wine/" + machineFolder);
  return folders;
}

}  // namespace

bool HostSystemFolder(bool x64, SystemFolder& folder) {
  const std::string machineFolder = x64 ? "x86_64-windows" : "i386-windows";
  for (const std::string& candidate : WineDllFolders(machineFolder)) {
    if (!HasFileNamed(candidate, "kernel32.dll")) continue;
    folder.path = candidate;
    folder.origin = "Wine's " + machineFolder + " DLLs in " + candidate;
    folder.standIn = true;
    return true;
  }
  return false;
}
