#include "invoke/DebuggerAttach.h"

#include <cstdio>

#include "base/ActionLog.h"
#include "base/FixedText.h"
#include "base/UniqueHandle.h"
#include "base/WindowingApi.h"
#include "invoke/DebuggerCommand.h"
#include "invoke/DebuggerPlatform.h"
#include "invoke/FaultGuard.h"

namespace {

constexpr const char* kCaption = "Varnel";
constexpr const char* kInstallerDialogClass = "MsiDialogCloseClass";
constexpr const char* kPromptFormat = "Function %s:%s will be called, do you want to debug it?";
constexpr const char* kStepIntoText =
    "Once your registered debugger is launched, you need to hit the Step Into button twice to see "
    "your code.";
constexpr const char* kNotFoundText =
    "Can not find your debugger, make sure you have enabled \"Just in time debugging\"";
constexpr const char* kAttachFailedText =
    "Failed to attach your function to the debugger, installation will run normally.";
constexpr UINT kPromptStyle = MB_YESNO | MB_ICONEXCLAMATION;
constexpr UINT kInformationStyle = MB_OK | MB_ICONINFORMATION;
constexpr UINT kWarningStyle = MB_OK | MB_ICONEXCLAMATION;

constexpr const char* kJitDebuggerKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug";
constexpr const char* kJitDebuggerSection = "AeDebug";
constexpr const char* kJitDebuggerValue = "Debugger";

struct SystemModuleReleaser {
  void operator()(SystemModule module) const { Debugging().ReleaseSystemModule(module); }
};
// The reference to kernel32 taken for the attached-debugger test, released when it goes,
// however the guarded steps ended.
struct DebuggerTestModule {
  UniqueHandle<SystemModule, SystemModuleReleaser> module;
  DebuggerQuery isDebuggerPresent = nullptr;
};

// Windows 95 (the 9x line up to version 4.0) has no IsDebuggerPresent.
bool HasDebuggerTest(const VersionFacts& version) {
  if (version.platformId != VER_PLATFORM_WIN32_WINDOWS) return true;
  return version.major > 4 || (version.major == 4 && version.minor > 0);
}

// The system's just-in-time debugger command; false when none is configured.
bool FindDebuggerCommand(const VersionFacts& version, ValueText& command) {
  DebuggerPlatform& system = Debugging();
  switch (version.platformId) {
    case VER_PLATFORM_WIN32_WINDOWS:
      system.ReadProfileText(kJitDebuggerSection, kJitDebuggerValue, command.data(),
                             static_cast<DWORD>(command.Capacity()));
      return !command.Empty();
    case VER_PLATFORM_WIN32_NT:
      // An empty value counts as configured: it is started (and fails) like any other.
      return system.ReadRegistryText(kJitDebuggerKey, kJitDebuggerValue, command.data(),
                                     static_cast<DWORD>(command.Capacity()));
    default:
      return false;
  }
}

class AttachSteps {
 public:
  AttachSteps(HWND owner, const char* modulePath, const char* functionName, const AttachWait& wait,
              DebuggerTestModule& test, bool& breakBeforeCall)
      : owner_(owner),
        modulePath_(modulePath),
        functionName_(functionName),
        wait_(wait),
        test_(test),
        breakBeforeCall_(breakBeforeCall) {}

  void operator()() {
    DebuggerPlatform& system = Debugging();
    WindowingApi& windowing = Windowing();
    VersionFacts version = system.QueryVersion();

    // A module path and function name of 259 characters each do not fit: the prompt is cut.
    ValueText prompt;
    std::snprintf(prompt.data(), prompt.Capacity(), kPromptFormat, modulePath_, functionName_);
    windowing.BringToForeground(owner_);
    if (windowing.ShowMessageBox(owner_, prompt.c_str(), kCaption, kPromptStyle) != IDYES) return;

    windowing.ShowMessageBox(owner_, kStepIntoText, kCaption, kInformationStyle);
    // From here on the break stays requested: without a debugger the trap fails the action.
    breakBeforeCall_ = true;

    if (HasDebuggerTest(version)) {
      test_.module.Reset(system.LoadSystemModule("kernel32.dll"));
      if (test_.module) test_.isDebuggerPresent = system.FindDebuggerQuery(test_.module.Get(), "IsDebuggerPresent");
      if (test_.isDebuggerPresent && system.DebuggerAttached(test_.isDebuggerPresent)) return;
    }

    ValueText command;
    if (!FindDebuggerCommand(version, command)) {
      windowing.ShowMessageBox(owner_, kNotFoundText, kCaption, kWarningStyle);
      return;
    }
    CutDebuggerCommand(command);
    ValueText commandLine = ExpandDebuggerCommand(command.c_str(), system.CurrentProcessId());
    // Whether it started or not, the wait gives a debugger started some other way its chance.
    if (system.StartAndWaitIdle(commandLine.c_str(), wait_.idleWaitMs) == DebuggerStart::NotIdle)
      ActionLog::Write("the debugger %s did not become idle within %lu s: going on", commandLine.c_str(),
                       static_cast<unsigned long>(wait_.idleWaitMs / 1000));
    for (int round = 0; round < wait_.rounds; ++round) {
      if (test_.isDebuggerPresent && system.DebuggerAttached(test_.isDebuggerPresent)) break;
      system.Sleep(wait_.pauseMs);
    }
  }

 private:
  HWND owner_;
  const char* modulePath_;
  const char* functionName_;
  const AttachWait& wait_;
  DebuggerTestModule& test_;
  bool& breakBeforeCall_;
};

}  // namespace

bool AttachDebugger(const char* modulePath, const char* functionName, const AttachWait& wait) {
  HWND owner = Windowing().FindTopWindow(kInstallerDialogClass);
  DebuggerTestModule test;
  bool breakBeforeCall = false;
  AttachSteps steps(owner, modulePath, functionName, wait, test, breakBeforeCall);
  if (!RunFaultGuarded(steps)) {
    breakBeforeCall = false;
    Windowing().ShowMessageBox(owner, kAttachFailedText, kCaption, kWarningStyle);
  }
  return breakBeforeCall;
}
