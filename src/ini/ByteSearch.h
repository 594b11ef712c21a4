#pragma once
#include <cstddef>

// The first byte of [from, end) equal to byte, or nullptr: memchr's answer, comparing sixteen
// bytes at once where the processor has SSE2 and reading four bytes at a time where not. The
// C library's memchr and strlen of some platforms (Wine's msvcrt among them) walk byte by
// byte, and a description file of a thousand sections is searched whole by every action.
const char* FindByteInRange(const char* from, const char* end, char byte);
// The same answer, four bytes at a time whatever the processor (for tests of that way).
const char* FindByteInRangeByWords(const char* from, const char* end, char byte);
