#pragma once
#include <cstdio>
#include <string>

#include "Diagnostic.h"

// Compiler-style lines ("Dll_.ini:12: error: [DLL3] Func: ... [no-export]") or one JSON
// document; iniName names the description file, packageName the package.
void WriteText(std::FILE* out, const Diagnostics& diagnostics, const std::string& iniName,
               const std::string& packageName);
void WriteJson(std::FILE* out, const Diagnostics& diagnostics, const std::string& iniName,
               const std::string& packageName);
