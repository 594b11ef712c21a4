#pragma once
#include <windows.h>
#include <msi.h>

#include "ini/IniFile.h"

class HandoverCheck;
class SessionCopy;

// Whether the description has the section (letter case ignored), as an action looks for its own.
bool HasActionSection(const CIniFile& description, const char* section);

// The description an action reads, from where the action can trust it: an action of the
// installation script from its hand-over record; an immediate one from start-up's copy in
// the session, or, when start-up ran in another sequence or not at all, from the staged
// file in the temporary folder. The log says which, and, when the action's section is
// missing from it, where it was looked for.
class ActionDescription {
 public:
  // handover and kept must outlive this object: an in-script action's description is the
  // record's, an immediate one's start-up's copy where the session has it.
  ActionDescription(MSIHANDLE session, const HandoverCheck& handover, const SessionCopy& kept, const char* section);
  ActionDescription(const ActionDescription&) = delete;
  ActionDescription& operator=(const ActionDescription&) = delete;

  const CIniFile& Ini() const { return ini_; }
  // Whether the description is start-up's own, the record's or the session's copy, which no
  // other program can change; false for the staged file.
  bool FromStartup() const { return fromStartup_; }

 private:
  CIniFile read_;  // the staged file, where neither the record nor start-up's copy serves
  const CIniFile& ini_;
  bool fromStartup_ = false;
};
