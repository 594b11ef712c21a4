#include "invoke/DebuggerOffer.h"

#include <cstdlib>

#include "base/FixedText.h"
#include "base/WindowingApi.h"
#include "call/FunctionCall.h"
#include "ini/IniFile.h"
#include "installer/DescriptionKeys.h"
#include "invoke/DebuggerPlatform.h"

namespace {

// Its presence asks for the offer on every call of every action on this machine.
constexpr const char* kDebugRequestKey = "Software\\Varnel\\10\\DebugDLLCustomAction";
// Asks the debugger window whether this call is to be debugged.
constexpr UINT kShallDebugMessage = WM_USER + 5001;
static_assert(kShallDebugMessage == 6025, "the debugger window's message number");
// The window belongs to another program: one that does not answer within this time (or
// whose thread is hung) declines, and the installation goes on.
constexpr UINT kDebuggerWindowWaitMs = 5000;

}  // namespace

bool OfferDebugger(const CFunctionCall& call, const AttachWait& wait) {
  // Start-up found no debugger settings row in the package: the offer is off, and neither the
  // registry nor a settings file is looked at (the calls cost every action).
  if (!DebuggerSettingsGiven(call)) return false;
  bool offered = Debugging().KeyOpens(kDebugRequestKey) || AskDebuggerWindow(call);
  if (!offered) return false;
  return AttachDebugger(call.modulePath.c_str(), call.functionName.c_str(), wait);
}

bool DebuggerSettingsGiven(const CFunctionCall& call) {
  return call.DebuggerWindowGiven() || !call.DebuggerSettingsPath().empty();
}

bool AskDebuggerWindow(const CFunctionCall& call) {
  if (!DebuggerSettingsGiven(call)) return false;
  HWND window = nullptr;
  if (!ReadDebuggerWindow(call, window)) return false;
  LRESULT answer = 0;
  return Windowing().SendMessageWithin(window, kShallDebugMessage, 0, 0, kDebuggerWindowWaitMs, answer) && answer != 0;
}

bool ReadDebuggerWindow(const CFunctionCall& call, HWND& window) {
  ValueText value;
  if (call.DebuggerWindowGiven()) {
    value.Assign(call.DebuggerWindowSetting().c_str());
  } else {
    // Read anew on every call: the debugger program may have changed it since.
    CIniFile settings;
    settings.Load(call.DebuggerSettingsPath().c_str());
    value = settings.Entry(kSectionDebuggerSettings, kKeyDebuggerWindow);
  }
  if (value.Empty()) return false;
  // Decimal only: "0x1A2B" reads as 0, a message to no window, which answers 0.
  long handle = std::strtol(value.c_str(), nullptr, 10);
  window = reinterpret_cast<HWND>(static_cast<LONG_PTR>(handle));
  return true;
}
