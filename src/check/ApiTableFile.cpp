#include "ApiTableFile.h"

#include <cstdlib>

#include "ToolFolder.h"

bool LoadToolApiTable(CWindowsApiTable& table, std::string& error) {
  std::string path;
  if (const char* named = std::getenv("ZELK_CHECK_API_TABLE"); named && *named) {
    path = named;
  } else {
    const std::string folder = HostToolFolder();
    if (folder.empty()) {
      error = "the folder of zelk-check is not known, so its " + std::string(kApiTableFileName) + " is not found";
      return false;
    }
    path = folder + "/" + kApiTableFileName;
  }
  return LoadWindowsApiTable(path, table, error);
}

const CWindowsApiTable* CLazyApiTable::Get() {
  if (!tried_) {
    tried_ = true;
    loaded_ = load_(table_, error_);
  }
  return loaded_ ? &table_ : nullptr;
}
