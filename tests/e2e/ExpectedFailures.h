#pragma once
#include <string>
#include <utility>
#include <vector>

// The failure each action of the failure packages reports: (export, message text), in the
// order the actions run. The installer is told to go on after each of them.
inline std::vector<std::pair<std::string, std::string>> DescriptionFailures() {
  return {
      {"DLL0", "Unknown source 'Foo'."},
      {"DLL1", "Unknown source ''."},  // no section at all
      {"DLL2", "Unknown source 'Binary '."},
      {"DLL3", "Unknown source 'binary'."},
      {"DLL4", "Failed to extract file 'NoSuchRow' from the binary table."},
      {"DLL5", "Return value 'VOID' is not a MSI property."},
      {"DLL6", "Unrecognizable data type 'number'."},
      {"DLL7", "Unrecogonizable token 'IN' in DLL_.ini file."},
      {"DLL8", "Argument '5' has an \"out\" direction, but it is not a property."},
      {"DLL9", "Failed to retrieve value of the property 'LONGPROP' from the MSI package."},
      {"DLL10", "Failed to set the value of property ''."},
      {"DLL11", "File 'missing.dll' can not be found. Make sure the file is on target system or installed already."},
      {"DLL12", "Can not find the entry point of function 'NoSuchFunction', make sure it is exported."},
      {"DLL13", "Unrecognizable data type ''."},  // in, it's, STRING: the apostrophe ends the scan
  };
}

inline std::vector<std::pair<std::string, std::string>> CalleeFailures() {
  const std::string stack =
      " caused a corrupted stack, make sure you have correct number of parameters and the "
      "function uses standard calling convention.";
  const std::string problem = "The DLL being called encountered a problem. ";
  std::vector<std::pair<std::string, std::string>> failures = {
      {"DLL0", "The DLL call 'LeavesArguments'" + stack},  // cdecl: leaves its two words
      {"DLL1", "The DLL call 'TakesThree'" + stack},       // removes three words, one pushed
      {"DLL2", problem},                                   // read access violation
      {"DLL3", problem},                                   // write access violation
      {"DLL4", problem},                                   // breakpoint, no debugger
      {"DLL5", problem},                                   // division by zero
      {"DLL6", problem},                                   // raised exception of its own code
  };
  // On x64 the caller removes the words: those two callees keep rsp and the registers, and
  // their calls succeed (the x64 stack test has in-process tests of its own).
  if (sizeof(void*) == 8) failures.erase(failures.begin(), failures.begin() + 2);
  return failures;
}
