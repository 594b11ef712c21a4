#pragma once
#include <cstdint>

// A number written in an entry or a property: "0x"/"0X" first means hexadecimal, anything
// else is decimal with optional leading white space and sign; no digits gives 0. Values
// wrap modulo 2^32, and characters after the digits are ignored.
std::int32_t ParseNumber(const char* text);
// Hexadecimal digits up to the first other character; only the last eight count.
std::int32_t ParseHex(const char* text);

// The same rules for the 64-bit words of the x64 build: values wrap modulo 2^64 and the
// last sixteen hexadecimal digits count. Their low 32 bits are what ParseNumber and
// ParseHex give.
std::int64_t ParseNumber64(const char* text);
std::int64_t ParseHex64(const char* text);
