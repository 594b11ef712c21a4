#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "Diagnostic.h"

// Package-wide findings first, then the description file's by line.
std::vector<Diagnostic> Ordered(const Diagnostics& diagnostics);
// What a finding says, after its place: "[DLL3] Func: message", or the message alone.
std::string FindingText(const Diagnostic& d);

// Compiler-style lines ("Dll_.ini:12: error: [DLL3] Func: ... [no-export]"), one per finding
// with the package's texts in them escaped (PlainText), or one JSON document; iniName names
// the description file, packageName the package.
void WriteText(std::FILE* out, const Diagnostics& diagnostics, const std::string& iniName,
               const std::string& packageName);
void WriteJson(std::FILE* out, const Diagnostics& diagnostics, const std::string& iniName,
               const std::string& packageName);
