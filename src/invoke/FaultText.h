#pragma once
#include <string>

#include "base/CalleeFault.h"

// What a structured exception was, for the log: its name ("divide by zero", "stack
// overflow", "breakpoint", ...) and, for an access violation, what the instruction did to
// which address ("access violation reading address 0x00001234"); followed by the code.
// With addressMask, that text stands in place of the address.
std::string FaultText(const CalleeFault& fault, const char* addressMask = nullptr);
