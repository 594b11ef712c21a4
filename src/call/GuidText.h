#pragma once
#include <cstddef>

// GUIDs in the registry form the installer writes ProductCode in:
// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, braces included. The 16 bytes are laid out as the
// system's GUID structure: Data1 (32 bits), Data2 and Data3 (16 bits each), all three
// little-endian, then the eight bytes of Data4 in the order written.
constexpr std::size_t kGuidBytes = 16;
constexpr std::size_t kGuidTextLength = 38;

// True and the bytes for exactly the registry form (hex digits in either case, nothing
// before or after it); false, and the bytes untouched, for anything else.
bool ParseRegistryGuid(const char* text, unsigned char (&bytes)[kGuidBytes]);
// The registry form in upper case, terminated: text holds kGuidTextLength + 1 characters.
void FormatRegistryGuid(const unsigned char (&bytes)[kGuidBytes], char (&text)[kGuidTextLength + 1]);
