#pragma once
#include <windows.h>
#include <msi.h>

#include <string>
#include <vector>

#include "ini/IniFile.h"

// Start-up's copy of the staged description for the immediate actions of the same session,
// kept in a private property of the session: the installer holds it, where no other program
// of the user can change it, while the staged file in the temporary folder is anyone's. One
// text: the tag; the sections that an in-script CustomAction row targets, a line each ("*"
// alone when start-up could not read the rows), and an empty line; then the description as
// INI text (lines ended by CR LF), as the staged file reads once start-up is done.
constexpr const char* kSessionDescriptionProperty = "ZelkSessionDescription";

// The sections that actions of the installation script may run, as start-up found them.
struct InScriptTargets {
  bool every = false;  // the CustomAction rows could not be read: any section may be
  std::vector<std::string> sections;
  // Section names match without regard to ASCII letter case, as the reader matches them.
  bool Includes(const char* section) const;
};

std::string FormatSessionDescription(const std::string& description, const InScriptTargets& targets = {});
// The description of a text that begins with the tag; false for any other text.
bool ParseSessionDescription(const std::string& text, std::string& description, InScriptTargets& targets);

// Reads the property into description; false when the session holds no description of
// start-up's (start-up ran in another sequence, or not at all), and the caller reads the
// staged file as before. One installer call for a description of up to 64 KiB.
bool ReadSessionDescription(MSIHANDLE session, CIniFile& description, InScriptTargets* targets = nullptr);

// Start-up's copy as an action finds it, read before the action knows its run mode.
class SessionCopy {
 public:
  explicit SessionCopy(MSIHANDLE session) : present_(ReadSessionDescription(session, ini_, &targets_)) {}
  SessionCopy(const SessionCopy&) = delete;
  SessionCopy& operator=(const SessionCopy&) = delete;

  bool Present() const { return present_; }
  const CIniFile& Ini() const { return ini_; }
  // Whether start-up saw that no in-script row of the package targets the section: the action
  // then runs immediate, and its run mode need not be asked. False without the copy.
  bool ShowsImmediate(const char* section) const { return present_ && !targets_.every && !targets_.Includes(section); }

 private:
  CIniFile ini_;
  InScriptTargets targets_;
  bool present_;
};
