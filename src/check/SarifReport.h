#pragma once
#include <cstdio>
#include <string>

#include "Diagnostic.h"

// What a SARIF log names its artifacts by. A file that lies in the source root (a
// repository's checkout) is named relative to it, with the uriBaseId SRCROOT that the run's
// originalUriBaseIds gives as the root's file URI, so that a code-scanning page maps each
// finding to the repository's file; any other file by its file URI.
struct SarifArtifacts {
  std::string iniName;      // the description file's path, or the package's row name
  bool iniIsFile = false;   // false: iniName is a row of the package, no file of the source root
  std::string packageName;  // the package's path (or iniName when there is no package)
  std::string sourceRoot;   // a folder; relative paths are taken from the current folder
};

// One SARIF 2.1.0 log for code-scanning pages: one run of zelk-check, a rule per code that
// was found, a result per finding at its line of the description file, or at the package
// without a region for package-wide findings; version is the checker's.
void WriteSarif(std::FILE* out, const Diagnostics& diagnostics, const SarifArtifacts& artifacts,
                const std::string& version);

// A file name as the log's artifact URI: a relative reference for a relative name (with '/'
// for '\\'), a file URI for an absolute one; bytes outside the unreserved set are %XX.
std::string ArtifactUri(const std::string& path);
