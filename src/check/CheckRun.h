#pragma once
#include <string>

#include "CheckContext.h"
#include "Diagnostic.h"

// What one run of the checker looks at: a package (may be empty when a description file
// alone is checked), the description file on disk that stands for the package's own
// Dll_.ini row (empty: the row), where Local and Installed modules are looked for, and
// the code page the description file is read under (0: the build's default).
struct CheckRequest {
  std::string packagePath;
  std::string iniPath;
  CheckOptions options;
  unsigned codePage = 0;
  std::string layoutName;        // --layout: print this layout section instead of checking
  CLazyApiTable* api = nullptr;  // the Windows headers' prototypes; null: not checked
};

// The name under which findings of the description file are reported.
constexpr const char* kDescriptionRowName = "Dll_.ini";

// Runs every check. False, with a message in error, when the package or the description
// file cannot be read at all: then nothing was checked.
bool RunChecks(const CheckRequest& request, Diagnostics& out, std::string& error);

// zelk-check --layout: the table of request.layoutName at both widths in text. False, with a
// message in error, when nothing could be read; laidOut false (and the reason in text) when
// the section is no layout that the action could use.
bool RunLayout(const CheckRequest& request, std::string& text, bool& laidOut, std::string& error);
