#pragma once
#include <cstdint>

// A number written in an entry or a property: "0x"/"0X" first means hexadecimal, anything
// else is decimal with optional leading white space and sign; no digits gives 0. Values
// wrap modulo 2^32, and characters after the digits are ignored.
std::int32_t ParseNumber(const char* text);
// Hexadecimal digits up to the first other character; only the last eight count.
std::int32_t ParseHex(const char* text);
