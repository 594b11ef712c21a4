#pragma once
#include "invoke/DebuggerAttach.h"

class CFunctionCall;

// The offer of CFunctionCall::OfferDebugger with the wait for the debugger as a parameter.
bool RunDebuggerOffer(CFunctionCall& call, const AttachWait& wait);
