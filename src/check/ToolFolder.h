#pragma once
#include <string>

// The folder that holds the running checker's program file, where the release puts the files
// it reads (the Windows API table); empty when the system cannot say.
std::string HostToolFolder();
