#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Why a module did not load: the system's error code, and whether a file stands at the
// path (then what is missing is a module it needs, or it cannot run on this system).
struct ModuleLoadError {
  std::uint32_t code = 0;
  bool fileFound = false;
  bool fileRead = false;      // its first page could be read
  std::uint16_t machine = 0;  // the PE machine field there; 0 when it holds no PE headers
  // For a file that is there and still "not found" (126): whether its import table was read,
  // and the imported modules that the loader's search for them did not find.
  bool importsRead = false;
  std::vector<std::string> importsNotFound;
};

// Why a module could not be loaded, for the log: the system's code and text, and what the
// file says of the cause where the code alone is ambiguous (126 "module not found" for a
// file that is there: one of its imports is missing; 193 "bad format" for a module built
// for another machine than processMachine, or for a file that is no module at all).
std::string LoadFailureText(const std::string& path, const ModuleLoadError& error, const std::string& systemText,
                            std::uint16_t processMachine);
