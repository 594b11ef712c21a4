#pragma once
#include <windows.h>
#include <msi.h>

#include <string>
#include <vector>

#include "ini/IniFile.h"

// Start-up's copy of the staged description for the immediate actions of the same session,
// kept in a private property of the session: the installer holds it, where no other program
// can change it between actions. The property's
// text: the tag; the sections that an in-script CustomAction row targets, a line each ("*"
// alone when start-up could not read the rows), and an empty line; then the description as
// INI text (lines ended by CR LF), as the staged file reads once start-up is done. Clean-up
// leaves a mark of its own in its place: an action after clean-up is told apart from one in
// a session that start-up never ran in.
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
// What clean-up leaves in the property.
std::string CleanedUpMark();

// What the session's property says of start-up and clean-up in this session.
enum class SessionStage {
  kNoStartup,  // start-up ran in another sequence or session, or not at all
  kStarted,    // start-up's description is there
  kCleanedUp,  // clean-up has run since: its copies and the staged file are gone
};

// Reads the property; for kStarted, its description (and the in-script targets) too. One
// installer call for a description of up to 64 KiB.
SessionStage ReadSessionDescription(MSIHANDLE session, CIniFile& description, InScriptTargets* targets = nullptr);
// The same without reading the description into an INI table.
SessionStage ReadSessionStage(MSIHANDLE session);

// Start-up's copy as an action finds it, read before the action knows its run mode.
class SessionCopy {
 public:
  explicit SessionCopy(MSIHANDLE session) : stage_(ReadSessionDescription(session, ini_, &targets_)) {}
  SessionCopy(const SessionCopy&) = delete;
  SessionCopy& operator=(const SessionCopy&) = delete;

  SessionStage Stage() const { return stage_; }
  bool Present() const { return stage_ == SessionStage::kStarted; }
  const CIniFile& Ini() const { return ini_; }
  // Whether start-up saw that no in-script row of the package targets the section: the action
  // then runs immediate, and its run mode need not be asked. False without the copy.
  bool ShowsImmediate(const char* section) const {
    return Present() && !targets_.every && !targets_.Includes(section);
  }

 private:
  CIniFile ini_;
  InScriptTargets targets_;
  SessionStage stage_;
};
