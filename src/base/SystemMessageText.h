#pragma once
#include <cstdint>
#include <string>

// The system's text for an error code (FormatMessage), without its line end; an HRESULT of
// the Win32 facility also finds the text of its Win32 code. Empty when the system has none.
std::string SystemMessageText(std::uint32_t code);
