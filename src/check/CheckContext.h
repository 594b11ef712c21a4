#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Actions.h"
#include "ApiTableFile.h"
#include "Description.h"
#include "Diagnostic.h"
#include "Package.h"
#include "image/PeExports.h"

struct CheckOptions {
  std::string moduleDir;  // where Local and Installed modules are looked for; empty: nowhere
  std::string systemDir;  // the system DLLs' folder to read; empty: the host's own (or Wine's)
};

// What every check reads and where it reports. The package is null when only a description
// file is checked.
struct CheckContext {
  const Description& ini;
  const Package* package;
  const CheckOptions& options;
  Diagnostics& out;
  std::vector<ZelkAction> actions;
  bool described = true;  // false: the package has no description file at all
  // The prototypes and structures of the Windows headers, read when first asked for; null:
  // no table at all.
  CLazyApiTable* api = nullptr;

  // The section's own findings go to the line of its header or of the key.
  void AtSection(const Rule& rule, const std::string& section, const std::string& message) {
    out.Add(rule, ini.SectionLine(section), section, "", message);
  }
  void AtKey(const Rule& rule, const std::string& section, const std::string& key, const std::string& message) {
    int line = ini.KeyLine(section, key);
    out.Add(rule, line ? line : ini.SectionLine(section), section, key, message);
  }
  void AtPackage(const Rule& rule, const std::string& section, const std::string& message) {
    out.Add(rule, 0, section, "", message);
  }

  // The Zelk actions whose target is this section (matched as the module matches names).
  std::vector<const ZelkAction*> ActionsOf(const std::string& section) const;
};

// The parts of one call section that the checks share, read as an action reads them.
struct CallSection {
  std::string name;
  std::string sourceKind;
  std::string sourceValue;
  std::string module;
  std::string func;
  std::vector<std::string> argumentKeys;  // Arg0 .. up to the first empty one, as read
  bool tooManyArguments = false;          // one past kMaxArgumentWords is there too
  bool cdecl = false;
  bool conventionKnown = true;  // false: the action fails on its Convention entry
};

CallSection ReadCallSection(const Description& ini, const std::string& section);

// Every property some part of the package gives a value: the Property table, the folders of
// the Directory table (costing sets them), set-property actions, and what Zelk actions write
// back (Return, out arguments and the property fields of out structures). Needs the package.
std::set<std::string> PropertiesSet(const CheckContext& context);

// The checks, each over the whole description (and package, when there is one).
void CheckSections(CheckContext& context);
void CheckSchedule(CheckContext& context);
void CheckSequenceTables(CheckContext& context);
void CheckModules(CheckContext& context);
void CheckProperties(CheckContext& context);
void CheckLayouts(CheckContext& context);
void CheckFailKeys(CheckContext& context);
void CheckPrototypes(CheckContext& context);
// The Windows headers' table for a call of a Local system DLL (named bare or in a system
// folder), which its prototype may describe; null for any other call, or without a table.
const CWindowsApiTable* ApiTableFor(const CheckContext& context, const CallSection& call);
// Whether the headers declare the call's function for its system DLL at bits: then its
// prototype, not the module's code, says what the call must describe.
bool HasSystemPrototype(const CheckContext& context, const CallSection& call, unsigned bits);

// A section that an action DLL0 .. DLL1000 reads, in any letter case.
bool IsCallSectionName(const std::string& section);
// ASCII letters folded: section and key names match so.
bool SameIniName(const std::string& a, const std::string& b);
std::string Quoted(const std::string& text);
