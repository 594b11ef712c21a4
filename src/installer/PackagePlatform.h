#pragma once
#include <string>

// The platform a package's summary names (the Template property, "x64;1033"), and which build
// of Zelk runs the actions of such a package.

// The platform part of the Template: what stands before its ';' ("" for ";1033").
std::string PlatformOfTemplate(const std::string& templateText);
// x64, Arm64 and Intel64 (Itanium) packages are 64-bit ones.
bool Is64BitPlatform(const std::string& platform);
// The width whose Zelk build (Zelk.dll, Zelk64.dll, the tools beside them) runs a package of
// the platform: "x86" for Intel (also when none is named), "x64" for x64; null for a platform
// that no build runs.
const char* ZelkWidthOfPlatform(const std::string& platform);
