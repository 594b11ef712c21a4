#include "front/Dispatcher.h"

#include <cstring>
#include <memory>
#include <string>

#include "base/ActionLog.h"
#include "base/FailureMessage.h"
#include "base/ModuleState.h"
#include "base/ZelkException.h"
#include "call/FailCheck.h"
#include "call/FunctionCall.h"
#include "ini/IniFile.h"
#include "installer/DescriptionKeys.h"
#include "installer/ModuleSource.h"
#include "installer/SourceEntry.h"
#include "installer/StagedFile.h"
#include "invoke/Invoke.h"
#include "stage/ActionDescription.h"
#include "stage/HandoverCheck.h"
#include "stage/PackageDataInstaller.h"
#include "stage/SessionDescription.h"
#include "stage/VerifiedCopyHold.h"

namespace {

constexpr UINT kActionFailed = ERROR_INSTALL_FAILURE;

// One entry of the action's section; empty when the file, section or key is missing.
class SectionReader {
 public:
  SectionReader(const CIniFile& ini, const char* section) : ini_(ini), section_(section) {}

  const char* Read(const char* key, ValueText& value) const {
    value = ini_.Entry(section_, key);
    return value.c_str();
  }

 private:
  const CIniFile& ini_;
  const char* section_;
};

// The module the call loads, as its source resolved it.
void TakeModule(CFunctionCall& call, const CModuleSource& moduleSource, const char* source, bool inScript) {
  call.modulePath = moduleSource.ModulePath();
  call.moduleIsTemporaryCopy = moduleSource.IsTemporaryCopy();
  ActionLog::Write("source %s: module %s%s", SplitSourceEntry(source).kind.c_str(), moduleSource.ModulePath(),
                   inScript ? " (run from the installation script)" : "");
}

// The function, how it is called and judged, where its result goes, its arguments and the
// debugger settings, from the action's entries of the description. startupsDescription: the
// description is start-up's own (ActionDescription::FromStartup).
void FillInCall(CFunctionCall& call, const CIniFile& ini, const SectionReader& entries, bool startupsDescription) {
  ValueText value;
  call.SetDescription(ini);
  call.functionName = entries.Read(kKeyFunc, value);
  call.SetConvention(entries.Read(kKeyConvention, value));
  call.SetSuccessRule(entries.Read(kKeySuccess, value));
  call.SetLastErrorTarget(entries.Read(kKeyLastError, value));
  // The defaults say nothing, so that the story of a plain action reads as it always did.
  std::string how;
  if (call.Convention() != CallConvention::kStdcall) how += std::string(", ") + ConventionWord(call.Convention());
  if (call.Success() != SuccessRule::kNonzero)
    how += std::string(", ") + kKeySuccess + "=" + SuccessWord(call.Success());
  ActionLog::Write("function %s%s", call.functionName.c_str(), how.c_str());
  call.SetReturn(entries.Read(kKeyReturn, value));
  for (unsigned n = 0;; ++n) {
    if (*entries.Read(ArgumentKey(n).c_str(), value) == '\0') break;
    call.AddArgument(value.c_str());
  }
  // Start-up hands over the window setting of the package's own row: the settings copy in
  // the temporary folder is anyone's to change, and an action may run elevated. Only an
  // action that reads the staged file, which is as much anyone's, reads the copy it names.
  // Both are there only where the package has a debugger settings row.
  if (startupsDescription) {
    char exists[2];
    if (ini.GetString(kSectionDebuggerSettings, nullptr, "", exists, sizeof exists)) {
      SectionReader debugger(ini, kSectionDebuggerSettings);
      call.SetDebuggerWindowSetting(debugger.Read(kKeyDebuggerWindow, value));
    }
  } else {
    SectionReader debugger(ini, kSectionDebugger);
    call.SetDebuggerSettingsPath(debugger.Read(kKeyDebuggerSettings, value));
  }
}

// What the action answers once the call has been made and its results written back: the
// function's result decides first, then the section's FailWhen; either failure shows its
// FailMessage.
UINT ActionResult(const CFunctionCall& call, int resultFailsAction, const FailCheck& failCheck) {
  if (resultFailsAction == 1) {
    // Why a failing call failed, in the system's words: also when LastError is not asked for.
    ActionLog::Write("%s", call.LastErrorText().c_str());
    failCheck.SendMessage();
    ActionLog::Write("result %u: %s", kActionFailed, call.FailedResultReason().c_str());
    return kActionFailed;
  }
  if (failCheck.ConditionHolds()) {
    failCheck.SendMessage();
    ActionLog::Write("result %u: %s", kActionFailed, failCheck.Reason().c_str());
    return kActionFailed;
  }
  ActionLog::Write("result 0");
  return ERROR_SUCCESS;
}

UINT RunAction(MSIHANDLE session, const char* section, bool inScript, const SessionCopy& kept) {
  // An action of the installation script reads its description from the hand-over record
  // that start-up left it, never from the temporary folder, and trusts the module copy only
  // once it is what start-up made. The check lives until the module has been loaded and
  // released, holding the copy against change.
  HandoverCheck handover(session, inScript);
  std::unique_ptr<PackageDataInstaller> packageData;
  if (handover.InScript()) packageData = std::make_unique<PackageDataInstaller>(handover.PackageData());

  // Declared in this order so that they are destroyed in the reverse one, also on failure:
  // the module source (and its temporary copy) first, the descriptor last.
  CFunctionCall call(session);
  ActionDescription description(session, handover, kept, section);
  SectionReader entries(description.Ini(), section);

  ValueText silent;
  if (std::strcmp(entries.Read(kKeySilent, silent), kSilentYes) == 0) SetSilent();

  ValueText module;
  ValueText source;
  entries.Read(kKeyModule, module);
  entries.Read(kKeySource, source);
  CModuleSource moduleSource(session, source.c_str(), module.c_str(), description.Ini());
  handover.CheckModule(moduleSource.ModulePath(), SplitSourceEntry(source.c_str()).kind == kSourceBinaryDeferred);
  // A copy this action made from the Binary table is held from here until it is loaded and
  // released: between its writing and its loading another program could change it.
  VerifiedCopyHold ownCopy;
  if (moduleSource.CopyDigest())
    ownCopy.Check(moduleSource.ModulePath(), HexOf(*moduleSource.CopyDigest()), "this action");
  TakeModule(call, moduleSource, source.c_str(), handover.InScript());

  FillInCall(call, description.Ini(), entries, description.FromStartup());
  ValueText condition;
  ValueText message;
  const FailCheck failCheck(session, entries.Read(kKeyFailWhen, condition), entries.Read(kKeyFailMessage, message),
                            handover.InScript());
  int resultFailsAction = InvokeCall(call);
  // An action run from the installation script (rollback and commit ones too) has no
  // properties to write to.
  if (!handover.InScript()) call.WriteBack();
  return ActionResult(call, resultFailsAction, failCheck);
}

}  // namespace

UINT DispatchAction(MSIHANDLE session, const char* section, bool* ranFromScript) {
  ActionLog log(session, section);
  try {
    // Start-up's copy first, one installer call that an immediate action makes anyway: where it
    // shows that no in-script CustomAction row of the package targets the section, the action
    // is immediate, for only such a row runs an export from the script, and the three calls
    // that ask the run mode are saved. Where a row does, or where there is no copy, the mode is
    // asked. Windows hands an in-script action no property but CustomActionData, ProductCode and
    // UserSID: it finds no copy there. Wine hands it every property, and then its section is
    // one that an in-script row targets. Rows that a custom action adds while the package runs
    // (temporary rows) are not among those start-up saw.
    SessionCopy kept(session);
    const bool inScript = kept.ShowsImmediate(section) ? log.KnowRunsFromScript(false) : log.RunsFromScript();
    if (ranFromScript) *ranFromScript = inScript;
    return RunAction(session, section, inScript, kept);
  } catch (const CZelkException& failure) {
    ReportFailure(MessageIdForKind(failure.kind), failure.text.c_str());
  } catch (...) {
    // A fault inside the called function among others; it has no item to name.
    ReportFailure(kMessageCalleeProblem, "");
  }
  ActionLog::Write("result %u", kActionFailed);
  return kActionFailed;
}
