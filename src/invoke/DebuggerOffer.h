#pragma once
#include <windows.h>

#include "invoke/DebuggerAttach.h"

class CFunctionCall;

// Whether the call is to break right before it is made, for a debugger: offered, where the
// package has a debugger settings row (DebuggerSettingsGiven), when the machine's debug
// request key is there or the debugger window asks for it (AskDebuggerWindow), then put to
// the developer as AttachDebugger does.
bool OfferDebugger(const CFunctionCall& call, const AttachWait& wait = AttachWait{});
// Whether start-up handed the call debugger settings: the window setting (an action of the
// script) or the path of its settings copy. Both come only from a package with the row.
bool DebuggerSettingsGiven(const CFunctionCall& call);
// Whether the debugger window named by the call's settings answers that it wants the call;
// false without settings, without a window, or when the window gives no answer in time.
bool AskDebuggerWindow(const CFunctionCall& call);
// The debugger window that the settings name, without asking it: start-up's setting handed
// over, else the settings file read anew. False when the setting is empty.
bool ReadDebuggerWindow(const CFunctionCall& call, HWND& window);
