#pragma once
#include <windows.h>
#include <msi.h>

#include <map>
#include <string>

#include "base/Sha256.h"
#include "ini/IniFile.h"
#include "stage/StartupState.h"
#include "stage/SessionDescription.h"

// A module copy that start-up made for an in-script action, and the digest of the bytes it
// wrote.
struct AheadCopy {
  std::string path;
  Sha256Digest digest{};
};

// Section names match without regard to ASCII letter case, as the reader matches them.
struct SectionNameLess {
  bool operator()(const std::string& a, const std::string& b) const { return _stricmp(a.c_str(), b.c_str()) < 0; }
};

// What start-up knows first-hand, from the package and from what it did itself: the records
// are made of these, never of the staged file, which another process of the user may change
// between start-up's writing and reading it.
struct StartupFacts {
  CIniFile description;                                      // the package's description row, parsed in memory
  std::string productCode;                                   // read once, before the steps
  std::string stagedPath;                                    // the staged file start-up made
  std::map<std::string, std::string> componentOfFile;        // file key -> component id
  std::map<std::string, AheadCopy, SectionNameLess> copies;  // section -> the copy its Source names
  bool debuggerRowFound = false;                             // the package has a debugger settings row
  std::string debuggerWindow;        // the DbgWnd setting of the package's debugger settings row
  std::string debuggerSettingsPath;  // the copy of the debugger settings that start-up made
  InScriptTargets inScriptTargets;   // what in-script CustomAction rows target
};

// Gives every in-script CustomAction row that targets a section of the description its
// hand-over record (see HandoverRecord.h) in the property named like the action, which the
// installer hands the action as CustomActionData. The value that the package itself gives
// that property (PackageValue.h) travels inside the record; any other value that the
// property holds (from the command line, say) is replaced, and the log says so. The records
// given, and where this start-up runs, go into state; every section that an in-script row
// targets goes into facts.inScriptTargets (all of them, when the rows cannot be read).
void HandOverToInScriptActions(MSIHANDLE session, StartupFacts& facts, StartupState& state);

// "its Property row", "set-property action SetX, formatted now", ...: for the log.
std::string DataOriginText(DataOrigin origin, const std::string& action);

// Keeps the description as the staged file reads after start-up in a private property of the
// session (SessionDescription.h), for the immediate actions that run in the same session.
void HandOverToImmediateActions(MSIHANDLE session, const StartupFacts& facts);

// The description text of a record for section: its entries as start-up left them (Source
// pointing at the copy start-up made, if it made one) and those of the other sections the
// action reads.
std::string HandoverDescription(const StartupFacts& facts, const char* section);
