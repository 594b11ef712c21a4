#pragma once
#include <string>
#include <vector>

#include "image/PeHeaders.h"

class ImageBytes;

// Limits for a file that may have been made to exhaust its reader: no real module imports
// from more modules, or names one with a longer name.
constexpr std::size_t kMaxImportedModules = 1024;
constexpr std::size_t kMaxImportNameLength = 260;

// The names of the modules that an image imports from, in the order of its import
// directory (headers read by ReadPeHeaders). kMalformed when a descriptor or a name lies
// outside the image, a name is longer than kMaxImportNameLength, or the directory holds more
// than kMaxImportedModules entries; names holds those read before.
PeStatus ReadPeImportNames(const ImageBytes& image, const PeHeaders& headers, std::vector<std::string>& names);
