// Whether the package runs its Zelk actions as they need to run: start-up before every call,
// clean-up after them, a section for every call, nothing deferred after InstallFinalize,
// nothing written back from the installation script.
#include <climits>

#include "CheckContext.h"
#include "LayoutView.h"
#include "call/CallWords.h"
#include "call/EntryGrammar.h"
#include "installer/DescriptionKeys.h"

namespace {

long SequenceOf(const Package& package, const char* action) {
  const Package::Scheduled* row = package.FindScheduled(action);
  return row ? row->sequence : -1;
}

// When an action really runs, as a sequence number: an immediate one at its own place; a
// deferred one when the installation script runs, at the first InstallExecute,
// InstallExecuteAgain or InstallFinalize after it.
long RunsAt(const Package& package, const ZelkAction& action) {
  const long own = action.scheduled->sequence;
  if (!action.deferred) return own;
  long runs = LONG_MAX;
  for (const char* scriptRunner : {"InstallExecute", "InstallExecuteAgain", "InstallFinalize"}) {
    const long at = SequenceOf(package, scriptRunner);
    if (at > own && at < runs) runs = at;
  }
  return runs == LONG_MAX ? own : runs;
}

// "AddNumbers (DLL0, sequence 1002)"; the export is named apart only when it is not the
// action's own name ("ZelkStartup (sequence 1001)").
std::string At(const Package& package, const ZelkAction& action) {
  std::string text = action.action + " (" + (action.target == action.action ? "" : action.target + ", ") + "sequence " +
                     std::to_string(action.scheduled->sequence);
  const long runs = RunsAt(package, action);
  if (runs != action.scheduled->sequence) text += ", run from the script at " + std::to_string(runs);
  return text + ")";
}

// The entries that would hand something back, and what they would: a Return property, out
// arguments of the types that are written back (a NUMBER or null_pointer never is), and out
// structures whose layouts have property fields (one of literals alone writes nothing).
struct WriteBack {
  std::string key;
  std::string what;
};

std::vector<WriteBack> WriteBacks(const Description& ini, const CallSection& call) {
  std::vector<WriteBack> found;
  const std::string entry = ini.Value(call.name, kKeyReturn);
  if (!entry.empty() && entry != kReturnVoid) found.push_back({kKeyReturn, "the return value is"});
  if (!ini.Value(call.name, kKeyLastError).empty()) found.push_back({kKeyLastError, "the out value is"});
  for (const std::string& key : call.argumentKeys) {
    unsigned direction = 0;
    ArgumentFields fields = ScanArgumentEntry(ini.Value(call.name, key).c_str());
    ByteUnit unit = ByteUnit::kBytes;
    const ArgumentType* type = FindArgumentTypeWord(fields.typeName.c_str(), unit);
    // A word that names no type counts as one whose value would be written.
    const OutTarget target = type ? OutTargetOf(*type) : OutTarget::kValueProperty;
    if (!DirectionBits(fields.direction.c_str(), direction) || !(direction & kDirectionOut) ||
        target == OutTarget::kNothing)
      continue;
    if (target != OutTarget::kLayoutFields || fields.hasUnits) {
      found.push_back({key, "the out value is"});
      continue;
    }
    const StructProperties structure = PropertyFieldsOf(ini, fields.value.c_str());
    if (structure.fields.empty()) continue;
    std::string names;
    for (const LayoutField& field : structure.fields)
      names += (names.empty() ? "" : ", ") + field.value + " (" + field.key + ")";
    found.push_back({key, "the property fields of layout [" + structure.layout + "], " + names + ", are"});
  }
  return found;
}

// What an Installed module's immediate action before CostFinalize gets, as Wine's installer
// was seen to answer: before CostInitialize no target folder, from it on the folder without the
// file. Windows knows target folders only after CostFinalize.
std::string BeforeCostingOutcome(long sequence, long costInitialize) {
  if (costInitialize < 0 || sequence < costInitialize)
    return "the installer knows no target folder yet, and the action fails with message 2012 (so Wine does before "
           "CostInitialize" +
           (costInitialize < 0 ? std::string() : " (" + std::to_string(costInitialize) + ")") +
           ", and Windows before CostFinalize)";
  return "under Wine, which finds target folders from CostInitialize (" + std::to_string(costInitialize) +
         ") on, the action fails with message 2003 naming the module's target path, where the file is not yet; "
         "Windows knows target folders only after CostFinalize and fails it with message 2012";
}

// Start-up before every call (it stages the description file and copies modules for the
// script), clean-up after every call (it deletes them): each call out of that frame fails.
void CheckFrame(CheckContext& c, const std::vector<const ZelkAction*>& calls) {
  const Package& package = *c.package;
  const ZelkAction* startup = nullptr;
  const ZelkAction* cleanup = nullptr;
  for (const ZelkAction& action : c.actions) {
    if (!action.scheduled) continue;
    if (action.kind == ZelkAction::Kind::kStartup &&
        (!startup || action.scheduled->sequence < startup->scheduled->sequence))
      startup = &action;
    if (action.kind == ZelkAction::Kind::kCleanup && (!cleanup || RunsAt(package, action) > RunsAt(package, *cleanup)))
      cleanup = &action;
  }
  if (!startup) {
    c.AtPackage(rules::kStartupMissing, "",
                "no ZelkStartup action in InstallExecuteSequence: every DLLn action finds no staged description file");
  } else if (startup->deferred) {
    c.AtPackage(rules::kStartupDeferred, "",
                At(package, *startup) +
                    " runs from the installation script, where it cannot read the Binary table: make it immediate");
  } else {
    for (const ZelkAction* call : calls)
      if (call->scheduled->sequence <= startup->scheduled->sequence)
        c.AtPackage(rules::kStartupOrder, call->target,
                    At(package, *startup) + " is not before " + At(package, *call) +
                        ": the action finds no staged description file; sequence " + startup->action + " below " +
                        std::to_string(call->scheduled->sequence));
  }
  if (!cleanup) {
    c.AtPackage(rules::kCleanupMissing, "",
                "no ZelkCleanup action in InstallExecuteSequence: the staged file and module copies stay behind");
  } else {
    for (const ZelkAction* call : calls)
      if (RunsAt(package, *call) >= RunsAt(package, *cleanup))
        c.AtPackage(rules::kCleanupOrder, call->target,
                    At(package, *cleanup) + " is not after " + At(package, *call) +
                        ": clean-up has removed the description and the module copies when the action runs, which "
                        "then fails; sequence " +
                        cleanup->action + " above " + std::to_string(RunsAt(package, *call)));
  }
}

// Start-up runs from InstallExecuteSequence alone, and only there does it hand each action of
// the installation script its record: such an action in any other sequence fails (in a UI
// sequence the installer refuses it outright). Immediate calls elsewhere are checked for their
// sections only.
void CheckOtherSequences(CheckContext& c) {
  for (const Package::Elsewhere& row : c.package->otherSequences)
    for (const ZelkAction& action : c.actions)
      if (action.action == row.action && action.deferred)
        c.AtPackage(rules::kScriptOutsideExecute, action.kind == ZelkAction::Kind::kCall ? action.target : "",
                    "in-script action " + action.action + " is sequenced in " + row.table + " (sequence " +
                        std::to_string(row.sequence) +
                        "): only InstallExecuteSequence runs ZelkStartup, which "
                        "hands such an action its record; schedule it there alone");
}

}  // namespace

void CheckSchedule(CheckContext& c) {
  if (!c.package) return;
  const Package& package = *c.package;
  const long installFinalize = SequenceOf(package, "InstallFinalize");
  std::vector<const ZelkAction*> calls;
  for (const ZelkAction& action : c.actions) {
    if (!package.binaries.count(action.binary))
      c.AtPackage(rules::kMissingBinary, action.kind == ZelkAction::Kind::kCall ? action.target : "",
                  "custom action " + action.action + " names the Binary row " + Quoted(action.binary) +
                      ", which the package lacks");
    if (action.kind != ZelkAction::Kind::kCall || !action.scheduled) continue;
    calls.push_back(&action);
    const long sequence = action.scheduled->sequence;

    if (!c.ini.HasSection(action.target)) {
      if (c.described)
        c.AtPackage(
            rules::kMissingSection, action.target,
            At(package, action) + " is scheduled but the description file has no section [" + action.target + "]");
      continue;
    }
    const long installInitialize = SequenceOf(package, "InstallInitialize");
    if (action.deferred && installInitialize >= 0 && sequence < installInitialize)
      c.AtSection(rules::kDeferredBeforeInitialize, action.target,
                  "deferred action " + At(package, action) + " is sequenced before InstallInitialize (" +
                      std::to_string(installInitialize) +
                      "), where no installation script is being written: the "
                      "installer fails it; sequence it between InstallInitialize and InstallFinalize");
    if (action.deferred && installFinalize >= 0 && sequence > installFinalize)
      c.AtSection(rules::kDeferredAfterFinalize, action.target,
                  "deferred action " + At(package, action) + " is sequenced after InstallFinalize (" +
                      std::to_string(installFinalize) + "): the installation script has run by then");
    const CallSection call = ReadCallSection(c.ini, action.target);
    if (action.deferred)
      for (const WriteBack& back : WriteBacks(c.ini, call))
        c.AtKey(rules::kDeferredWriteback, action.target, back.key,
                action.action + " runs from the installation script: " + back.what +
                    " not written back (an immediate action after InstallFinalize can hand it to the package)");
    const long costFinalize = SequenceOf(package, "CostFinalize");
    const long costInitialize = SequenceOf(package, "CostInitialize");
    if (!action.deferred && call.sourceKind == kSourceInstalled && costFinalize >= 0 && sequence < costFinalize)
      c.AtKey(rules::kInstalledBeforeCosting, action.target, kKeySource,
              "immediate action " + At(package, action) + " uses an installed module before CostFinalize (" +
                  std::to_string(costFinalize) + "): " + BeforeCostingOutcome(sequence, costInitialize) +
                  "; sequence it after InstallFinalize");
    else if (!action.deferred && call.sourceKind == kSourceInstalled &&
             (installFinalize < 0 || sequence < installFinalize))
      c.AtKey(rules::kInstalledBeforeFiles, action.target, kKeySource,
              "immediate action " + At(package, action) + " uses an installed module before InstallFinalize" +
                  (installFinalize >= 0 ? " (" + std::to_string(installFinalize) + ")" : std::string()) +
                  " has installed the files");
  }
  if (!calls.empty()) CheckFrame(c, calls);
  CheckOtherSequences(c);

  // Sections of the description file that no action reads.
  for (const std::string& section : c.ini.Sections())
    if (IsCallSectionName(section) && c.ActionsOf(section).empty())
      c.AtSection(rules::kUnusedSection, section, "no custom action of the package runs section [" + section + "]");
}
