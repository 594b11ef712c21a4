#pragma once
#include <cstdio>
#include <string>

#include "Diagnostic.h"

// One SARIF 2.1.0 log for code-scanning pages: one run of zelk-check, a rule per code that
// was found, a result per finding at its line of the description file (iniName), or at the
// package (packageName) without a region for package-wide findings; version is the checker's.
void WriteSarif(std::FILE* out, const Diagnostics& diagnostics, const std::string& iniName,
                const std::string& packageName, const std::string& version);

// A file name as the log's artifact URI: a relative reference for a relative name (with '/'
// for '\\'), a file URI for an absolute one; bytes outside the unreserved set are %XX.
std::string ArtifactUri(const std::string& path);
