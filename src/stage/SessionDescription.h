#pragma once
#include <windows.h>
#include <msi.h>

#include <string>

class CIniFile;

// Start-up's copy of the staged description for the immediate actions of the same session,
// kept in a private property of the session: the installer holds it, where no other program
// of the user can change it, while the staged file in the temporary folder is anyone's. One
// text: the tag, then the description as INI text (lines ended by CR LF), as the staged file
// reads once start-up is done.
constexpr const char* kSessionDescriptionProperty = "ZelkSessionDescription";

std::string FormatSessionDescription(const std::string& description);
// The description of a text that begins with the tag; false for any other text.
bool ParseSessionDescription(const std::string& text, std::string& description);

// Reads the property into description; false when the session holds no description of
// start-up's (start-up ran in another sequence, or not at all), and the caller reads the
// staged file as before. One installer call for a description of up to 64 KiB.
bool ReadSessionDescription(MSIHANDLE session, CIniFile& description);
