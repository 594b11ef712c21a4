#pragma once
#include <windows.h>
#include <msi.h>

#include <string>

class CIniFile;

// Start-up's copy of the staged description for the immediate actions of the same session,
// kept in a private property of the session: the installer holds it, where no other program
// of the user can change it, while the staged file in the temporary folder is anyone's. One
// text: the tag, then the description as INI text (lines ended by CR LF), as the staged file
// reads once start-up is done. Clean-up leaves a mark of its own in its place: an action
// after clean-up is told apart from one in a session that start-up never ran in.
constexpr const char* kSessionDescriptionProperty = "ZelkSessionDescription";

std::string FormatSessionDescription(const std::string& description);
// The description of a text that begins with the tag; false for any other text.
bool ParseSessionDescription(const std::string& text, std::string& description);
// What clean-up leaves in the property.
std::string CleanedUpMark();

// What the session's property says of start-up and clean-up in this session.
enum class SessionStage {
  kNoStartup,  // start-up ran in another sequence or session, or not at all
  kStarted,    // start-up's description is there
  kCleanedUp,  // clean-up has run since: its copies and the staged file are gone
};

// Reads the property; for kStarted, its description too. One installer call for a
// description of up to 64 KiB.
SessionStage ReadSessionDescription(MSIHANDLE session, CIniFile& description);
// The same without reading the description into an INI table.
SessionStage ReadSessionStage(MSIHANDLE session);
