#include "invoke/LoadFailureText.h"

#include <cstdio>

#include "image/PeHeaders.h"

namespace {

constexpr std::uint32_t kErrorModuleNotFound = 126;  // ERROR_MOD_NOT_FOUND

std::string MachineName(std::uint16_t machine) {
  if (machine == kMachineX86) return "x86";
  if (machine == kMachineX64) return "x86-64";
  char name[24];
  std::snprintf(name, sizeof name, "machine 0x%04X", static_cast<unsigned>(machine));
  return name;
}

// What the file says of why it was refused; empty where it says nothing the code does not.
std::string Cause(const ModuleLoadError& failure, std::uint16_t processMachine) {
  if (!failure.fileFound || !failure.fileRead) return std::string();
  if (failure.machine == 0) return "the file is no module (it has no PE headers)";
  if (failure.machine != processMachine)
    return "the file is a module for " + MachineName(failure.machine) + ", and this process runs " +
           MachineName(processMachine) + " code";
  // The loader answers the same code for a missing file and for a missing import.
  if (failure.code != kErrorModuleNotFound) return std::string();
  if (!failure.importsRead)
    return "the file is there, so a module that it imports (or one that those import) was not found";
  if (failure.importsNotFound.empty())
    return "the file is there and each module that it imports is found, so one that those import was not found";
  std::string names;
  for (const std::string& name : failure.importsNotFound) names += (names.empty() ? "" : ", ") + name;
  return failure.importsNotFound.size() == 1
             ? "the file is there, but the module that it imports, " + names + ", was not found"
             : "the file is there, but the modules that it imports, " + names + ", were not found";
  return std::string();
}

}  // namespace

std::string LoadFailureText(const std::string& path, const ModuleLoadError& error, const std::string& systemText,
                            std::uint16_t processMachine) {
  std::string text = "cannot load module " + path;
  if (error.code) {
    text += ": system error " + std::to_string(error.code);
    if (!systemText.empty()) text += " \"" + systemText + "\"";
  }
  const std::string cause = Cause(error, processMachine);
  if (!cause.empty()) text += ": " + cause;
  return text;
}
