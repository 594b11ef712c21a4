#include <cstdio>
#include <cstring>
#include <cwchar>

#include "call/FunctionCall.h"
#include "call/ResultVerdict.h"
#include "base/ActionLog.h"
#include "base/ZelkException.h"
#include "base/CalleeFault.h"
#include "invoke/CallFailureLog.h"
#include "invoke/InvokePlatform.h"

namespace {

// The lookup name of a loaded module: what follows the last backslash. A forward slash is
// an ordinary character here, as it is to the loader's lookup by name.
const char* FileNameOf(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  return slash ? slash + 1 : path;
}

// Whether a returned text that filled a buffer of capacity (length characters, the last
// place kept for the zero) goes on beyond it: the next character tells, read as guarded as
// the text was.
bool TextWasCut(InvokePlatform& platform, ArgWord address, std::size_t length, std::size_t capacity) {
  if (length + 1 < capacity) return false;
  char next[2];
  return platform.CopyText(address + length, next, sizeof next) && next[0] != '\0';
}

bool WideTextWasCut(InvokePlatform& platform, ArgWord address, std::size_t length, std::size_t capacity) {
  if (length + 1 < capacity) return false;
  wchar_t next[2];
  return platform.CopyWideText(address + length * sizeof(wchar_t), next, 2) && next[0] != L'\0';
}

// The platform's guarded copies, for the texts that structures' pointers point at.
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

int CFunctionCall::Invoke() {
  // What follows may never come back (a debugger's prompt, a module's start-up code, the
  // function itself): the log has the story up to here first.
  ActionLog::Flush();
  bool breakBeforeCall = OfferDebugger();
  InvokePlatform& platform = Invocation();

  ModuleHandle module = platform.FindLoadedModule(FileNameOf(modulePath.c_str()));
  bool loadedHere = false;
  if (!module) {
    ActionLog::Flush();
    ModuleLoadError error;
    module = platform.LoadModule(modulePath.c_str(),
                                 moduleIsTemporaryCopy ? DependencySearch::SystemAndApplication
                                                       : DependencySearch::WithModuleFolder,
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
  CallOutcome outcome =
      platform.Call(entry, argumentWords_.data(), argumentWords_.size(), convention_, breakBeforeCall);
  lastError_ = outcome.lastError;
  if (outcome.faulted || !outcome.stackBalanced) {
    if (outcome.faulted)
      LogCalleeFault(outcome.fault, argumentWords_, argumentProperties_);
    else
      LogUnbalancedStack(functionName.c_str(), outcome, convention_);
    if (loadedHere) ActionLog::Write("module %s stays loaded after the failed call", modulePath.c_str());
    if (outcome.faulted) throw outcome.fault;
    throw CZelkException(FAIL_CORRUPTED_STACK, functionName.c_str());
  }

  // A returned text may live inside the module: copy it while the module is still there.
  resultTextValid_ = false;
  resultText_.Clear();
  resultWideText_.Clear();
  bool textCut = false;
  if (returnToProperty_ && returnType_ == TYPE_STRING && outcome.result != 0) {
    resultTextValid_ = platform.CopyText(outcome.result, resultText_.data(), resultText_.Capacity());
    textCut = resultTextValid_ &&
              TextWasCut(platform, outcome.result, std::strlen(resultText_.c_str()), resultText_.Capacity());
  }
  if (returnToProperty_ && returnType_ == TYPE_WSTRING && outcome.result != 0) {
    resultTextValid_ =
        platform.CopyWideText(outcome.result, resultWideText_.data(), resultWideText_.Capacity());
    textCut = resultTextValid_ && WideTextWasCut(platform, outcome.result, std::wcslen(resultWideText_.c_str()),
                                                 resultWideText_.Capacity());
  }

  PlatformTextReader reader(platform);
  for (auto& argument : arguments_) argument->CopyPointedTexts(reader);

  if (loadedHere) platform.ReleaseModule(module);
  resultWord_ = outcome.result;
  // The word goes to the Return property: a hidden one keeps it out of the log.
  ActionLog::Write("%s returned %s%s", functionName.c_str(),
                   ActionLog::Shown(ReturnPropertyForLog(), CountedResultText().c_str()).c_str(),
                   textCut ? "; the text it points to is longer than 1023 characters and is cut to them" : "");
  // Only the bits of the result that its Return type gives it count (CountedResult).
  return ResultFailsAction(successRule_, static_cast<ArgWord>(CountedResult())) ? 1 : 0;
}
