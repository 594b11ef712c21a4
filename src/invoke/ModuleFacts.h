#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the system can tell about modules of this process, for the log of a failed call.

// The names that a loaded module exports, read from its image in memory.
std::vector<std::string> LoadedModuleExportNames(void* module);
// "name.dll+0x00001A2B" for an address inside a module of the process, the offset from its
// base; "built.dll+0x00001A2B (file copy.tmp)" when the module runs from a file of another
// name than the one its export directory gives. Empty for an address in no module.
std::string ModuleOffsetText(std::uintptr_t address);
// Reads the PE machine field of the module file at path from its first page (0 when it
// holds no PE headers there); false when the file cannot be read.
bool ReadModuleFileMachine(const char* path, std::uint16_t& machine);
// The names of the modules that the module file at path imports from (read from the file,
// never loaded); false when it cannot be read or its import directory is malformed.
bool ReadModuleFileImports(const char* path, std::vector<std::string>& names);
