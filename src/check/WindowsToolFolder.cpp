#include <windows.h>

#include "ToolFolder.h"

std::string HostToolFolder() {
  char path[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  // A path cut at the buffer's end names no folder for sure.
  if (length == 0 || length >= sizeof path) return std::string();
  const std::string program(path, length);
  const std::size_t slash = program.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : program.substr(0, slash);
}
