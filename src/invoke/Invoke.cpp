#include "invoke/Invoke.h"

#include <cstdio>
#include <cstring>

#include "base/ActionLog.h"
#include "base/CalleeFault.h"
#include "base/ZelkException.h"
#include "call/FunctionCall.h"
#include "call/ResultVerdict.h"
#include "invoke/CallFailureLog.h"
#include "invoke/DebuggerOffer.h"
#include "invoke/InvokePlatform.h"

namespace {

// The lookup name of a loaded module: what follows the last backslash. A forward slash is
// an ordinary character here, as it is to the loader's lookup by name.
const char* FileNameOf(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  return slash ? slash + 1 : path;
}

// The platform's guarded copies, for the texts that the result word and structures'
// pointers point at.
class PlatformTextReader final : public PointedTextReader {
 public:
  explicit PlatformTextReader(InvokePlatform& platform) : platform_(platform) {}
  bool CopyText(ArgWord address, char* buffer, std::size_t size) override {
    return platform_.CopyText(address, buffer, size);
  }
  bool CopyWideText(ArgWord address, wchar_t* buffer, std::size_t size) override {
    return platform_.CopyWideText(address, buffer, size);
  }

 private:
  InvokePlatform& platform_;
};

}  // namespace

int InvokeCall(CFunctionCall& call) {
  // What follows may never come back (a debugger's prompt, a module's start-up code, the
  // function itself): the log has the story up to here first.
  ActionLog::Flush();
  bool breakBeforeCall = OfferDebugger(call);
  InvokePlatform& platform = Invocation();

  const std::string& modulePath = call.modulePath;
  const std::string& functionName = call.functionName;
  // A full path names one file, which the load finds itself when it is loaded already: only a
  // bare name is first looked up among the loaded modules (a failing lookup searches the
  // DLL path, about a millisecond under Wine).
  ModuleHandle module =
      IsFullPath(modulePath.c_str()) ? nullptr : platform.FindLoadedModule(FileNameOf(modulePath.c_str()));
  bool loadedHere = false;
  if (!module) {
    ActionLog::Flush();
    ModuleLoadError error;
    module = platform.LoadModule(
        modulePath.c_str(),
        call.moduleIsTemporaryCopy ? DependencySearch::SystemAndApplication : DependencySearch::WithModuleFolder,
        error);
    if (!module) {
      LogModuleLoadFailure(modulePath.c_str(), error);
      throw CZelkException(FAIL_FILE_NOT_FOUND, modulePath.c_str());
    }
    loadedHere = true;
  }

  EntryAddress entry = platform.FindExport(module, functionName.c_str());
  if (!entry) {
    LogMissingExport(module, functionName.c_str());
    if (loadedHere) platform.ReleaseModule(module);
    throw CZelkException(FAIL_NO_ENTRY_POINT, functionName.c_str());
  }

  // After a fault or an unbalanced stack, a module loaded here stays loaded for the rest
  // of the process: a thread it started, or a callback it registered, may still run in
  // its code. Only a call that came back normally lets the module go.
  ActionLog::Flush();
  const std::vector<ArgWord>& words = call.ArgumentWords();
  CallOutcome outcome = platform.Call(entry, words.data(), words.size(), call.Convention(), breakBeforeCall);
  call.SetLastErrorCode(outcome.lastError);
  if (outcome.faulted || !outcome.stackBalanced) {
    if (outcome.faulted)
      LogCalleeFault(outcome.fault, words, call.MaskedWords());
    else
      LogUnbalancedStack(functionName.c_str(), outcome, call.Convention());
    if (loadedHere) ActionLog::Write("module %s stays loaded after the failed call", modulePath.c_str());
    if (outcome.faulted) throw outcome.fault;
    throw CZelkException(FAIL_CORRUPTED_STACK, functionName.c_str());
  }

  // A returned text may live inside the module: copy it while the module is still there.
  PlatformTextReader reader(platform);
  bool textCut = call.CopyResultText(outcome.result, reader);
  call.CopyPointedTexts(reader);

  if (loadedHere) platform.ReleaseModule(module);
  call.SetResultWord(outcome.result);
  // The word goes to the Return property: a hidden one keeps it out of the log.
  ActionLog::Write("%s returned %s%s", functionName.c_str(),
                   ActionLog::Shown(call.ReturnPropertyForLog(), call.CountedResultText().c_str()).c_str(),
                   textCut ? "; the text it points to is longer than 1023 characters and is cut to them" : "");
  // Only the bits of the result that its Return type gives it count (CountedResult).
  return ResultFailsAction(call.Success(), static_cast<ArgWord>(call.CountedResult())) ? 1 : 0;
}
