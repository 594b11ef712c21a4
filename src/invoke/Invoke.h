#pragma once

class CFunctionCall;

// Offers the debugger, loads the call's module (unless the process holds it already), calls
// its function with the call's words and releases the module again; records the result word
// and the thread's last error in the call. Answers 1 when the result word fails the action
// under the Success rule (by default: the function returned zero), else 0. The loader and
// the call primitive are those of the invocation seam (InvokePlatform.h).
int InvokeCall(CFunctionCall& call);
