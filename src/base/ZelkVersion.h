#pragma once
// The release this build belongs to (the CMake project's version) and the word width it was
// built for, as start-up's log line and the tools' --version name them.
#include "ZelkBuildVersion.h"

constexpr const char* kZelkVersion = ZELK_VERSION_TEXT;
constexpr const char* kZelkWidth = sizeof(void*) == 8 ? "x64" : "x86";
