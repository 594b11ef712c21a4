#pragma once
#include "call/ArgWord.h"
#include "call/CallWords.h"

// Whether the called function's result word fails the action under the action's Success
// rule. The one place that decides it, whatever the width of the word.
bool ResultFailsAction(SuccessRule rule, ArgWord result);
