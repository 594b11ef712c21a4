#pragma once
#include <cstdint>

#include "base/FixedText.h"

// Shows the warning box of message id with text in place of its "%s"; returns when the
// user closes it. The caption is message 2014.
void ShowFailureMessage(unsigned messageId, const char* text);

// The box's text as ShowFailureMessage builds it: the message id formatted with text.
LongText FormatFailureMessage(unsigned messageId, const char* text);

// How a caught failure ends an action: the message of its kind (or 2011 for any other
// failure), unless the silent flag is set.
void ReportFailure(unsigned messageId, const char* text);
