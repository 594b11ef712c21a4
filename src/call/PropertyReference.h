#pragma once
#include <string>

// "[NAME]": at least two characters, "[" first and "]" last. The name is what lies between.
// Apart from the property access, so that tools which check description files read an
// entry's value as the module does.
bool IsPropertyReference(const char* valueText);
// The NAME of a property reference; empty for a text that is none.
std::string PropertyReferenceName(const char* valueText);
