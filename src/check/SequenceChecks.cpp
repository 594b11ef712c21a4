// What the installer itself checks of the sequence tables and of the Zelk actions' types:
// every name in a sequence is an action the installer knows, and each Zelk action's type is
// one that a DLL action can have.
#include <cstdio>

#include "CheckContext.h"

namespace {

// The installer's own actions, which a sequence may name without a CustomAction row.
constexpr const char* kStandardActions[] = {
    "AllocateRegistrySpace",
    "AppSearch",
    "BindImage",
    "CCPSearch",
    "CostFinalize",
    "CostInitialize",
    "CreateFolders",
    "CreateShortcuts",
    "DeleteServices",
    "DisableRollback",
    "DuplicateFiles",
    "ExecuteAction",
    "FileCost",
    "FindRelatedProducts",
    "ForceReboot",
    "InstallAdminPackage",
    "InstallExecute",
    "InstallExecuteAgain",
    "InstallFiles",
    "InstallFinalize",
    "InstallInitialize",
    "InstallODBC",
    "InstallServices",
    "InstallSFPCatalogFile",
    "InstallValidate",
    "IsolateComponents",
    "LaunchConditions",
    "MigrateFeatureStates",
    "MoveFiles",
    "MsiConfigureServices",
    "MsiPublishAssemblies",
    "MsiUnpublishAssemblies",
    "PatchFiles",
    "ProcessComponents",
    "PublishComponents",
    "PublishFeatures",
    "PublishProduct",
    "RegisterClassInfo",
    "RegisterComPlus",
    "RegisterExtensionInfo",
    "RegisterFonts",
    "RegisterMIMEInfo",
    "RegisterProduct",
    "RegisterProgIdInfo",
    "RegisterTypeLibraries",
    "RegisterUser",
    "RemoveDuplicateFiles",
    "RemoveEnvironmentStrings",
    "RemoveExistingProducts",
    "RemoveFiles",
    "RemoveFolders",
    "RemoveIniValues",
    "RemoveODBC",
    "RemoveRegistryValues",
    "RemoveShortcuts",
    "ResolveSource",
    "RMCCPSearch",
    "ScheduleReboot",
    "SelfRegModules",
    "SelfUnregModules",
    "SetODBCFolders",
    "StartServices",
    "StopServices",
    "UnpublishComponents",
    "UnpublishFeatures",
    "UnregisterClassInfo",
    "UnregisterComPlus",
    "UnregisterExtensionInfo",
    "UnregisterFonts",
    "UnregisterMIMEInfo",
    "UnregisterProgIdInfo",
    "UnregisterTypeLibraries",
    "ValidateProductID",
    "WriteEnvironmentStrings",
    "WriteIniValues",
    "WriteRegistryValues",
};

bool IsStandardAction(const std::string& name) {
  for (const char* action : kStandardActions)
    if (name == action) return true;
  return false;
}

bool IsUiSequence(const std::string& table) { return table.find("UISequence") != std::string::npos; }

// A name the installer finds: a standard action, a CustomAction row or (in a UI sequence) a
// dialog. Names are compared exactly, as the installer does.
void CheckName(CheckContext& c, const std::string& table, const std::string& action, long sequence) {
  if (IsStandardAction(action)) return;
  for (const Package::CustomAction& row : c.package->customActions)
    if (row.action == action) return;
  if (IsUiSequence(table) && c.package->dialogs.count(action)) return;
  std::string hint;
  for (const Package::CustomAction& row : c.package->customActions)
    if (SameIniName(row.action, action))
      hint = " (the custom action " + Quoted(row.action) + " differs in letter case)";
  c.AtPackage(rules::kUnknownSequenceAction, "",
              table + " names " + Quoted(action) + " (sequence " + std::to_string(sequence) +
                  "), which is no standard action, custom action" + (IsUiSequence(table) ? " or dialog" : "") +
                  " of the package" + hint + ": nothing of that name runs; name the CustomAction row's Action");
}

constexpr long kTypeContinue = 0x40;
constexpr long kTypeAsync = 0x80;
constexpr long kTypeSchedulingMask = 0x300;  // first sequence, once per process, client repeat
constexpr long kTypeInScript = 0x400;        // with 0x100 rollback, with 0x200 commit
constexpr long kTypeNoImpersonate = 0x800;
constexpr long kTypeHideTarget = 0x2000;
constexpr long kTypeTerminalServerAware = 0x4000;
constexpr long kTypeDllBits = 0x3F | kTypeContinue | kTypeAsync | kTypeSchedulingMask | kTypeInScript |
                              kTypeNoImpersonate | kTypeHideTarget | kTypeTerminalServerAware;

std::string Hex(long value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%lX", static_cast<unsigned long>(value) & 0xFFFFu);
  return text;
}

// A type the installer defines for a DLL action: the in-script kinds are deferred (0x400),
// rollback (0x500) and commit (0x600); 0x1000 is for scripts alone. A warning: the
// installer's validation refuses the others, Wine runs them as it reads them. NoImpersonate
// (0x800) on an immediate action is not reported: wixl writes it for every DLL action (2049,
// and 3073 for a deferred one), and the installer ignores it outside the script.
void CheckType(CheckContext& c, const ZelkAction& action) {
  const std::string section = action.kind == ZelkAction::Kind::kCall ? action.target : "";
  const long type = action.type;
  std::string wrong;
  long fixed = type;
  if (type < 0 || (type & ~kTypeDllBits & 0xFFFF) != 0) {
    wrong = "bits " + Hex(type & ~kTypeDllBits) + " are no option of a DLL action (0x1000 is for scripts alone)";
    fixed = type & kTypeDllBits;
  } else if ((type & kTypeInScript) && (type & kTypeSchedulingMask) == kTypeSchedulingMask) {
    wrong = "in-script with 0x300 is no kind of action (0x400 deferred, 0x500 rollback, 0x600 commit)";
    fixed = type & ~kTypeSchedulingMask;
  }
  if (!wrong.empty())
    c.AtPackage(
        rules::kActionType, section,
        "custom action " + action.action + " has type " + std::to_string(type) + " (" + Hex(type) + "): " + wrong +
            "; the installer's own validation refuses it, and what the installer does with it is not defined: write " +
            std::to_string(fixed) + " (" + Hex(fixed) + ")");
}

}  // namespace

void CheckSequenceTables(CheckContext& c) {
  if (!c.package) return;
  for (const Package::Scheduled& row : c.package->executeSequence)
    CheckName(c, "InstallExecuteSequence", row.action, row.sequence);
  for (const Package::Elsewhere& row : c.package->otherSequences) CheckName(c, row.table, row.action, row.sequence);
  for (const ZelkAction& action : c.actions) CheckType(c, action);
}
