#include "call/FunctionCall.h"

// No debugging is offered yet: the call goes ahead without a break.
bool CFunctionCall::OfferDebugger() { return false; }
