#pragma once
#include <cstddef>
#include <string>

// How the bytes of an INI file become its ANSI text. The file is read into a buffer that
// is zero-filled for 3 bytes past its data, so that an odd last byte still forms a
// UTF-16 unit and a zero unit always follows.
constexpr std::size_t kEncodingProbeSize = 1024;
constexpr std::size_t kReadBufferSlack = 3;

// True when the first bytes of a file (at most kEncodingProbeSize) say UTF-16: the mark
// FF FE, or any zero byte. Big-endian files have zero bytes too and so land here, to be
// decoded as little-endian.
bool LooksLikeUtf16(const char* bytes, std::size_t count);

// The little-endian units of a read buffer of size bytes, after a leading U+FEFF and up
// to the first zero unit (or the end of the buffer).
std::u16string Utf16Units(const char* buffer, std::size_t size);

// Turns UTF-16 units into the text of an ANSI code page; characters the code page lacks
// become its default character. A failed conversion gives an empty text.
using Utf16ToAnsi = std::string (*)(const std::u16string& units, unsigned codePage);

// The text of a read buffer: ANSI up to its first zero byte, or converted from UTF-16 when
// the probe of its first bytesRead bytes says so. Takes the buffer to reuse its storage.
std::string IniTextFromFileBytes(std::string buffer, std::size_t bytesRead, Utf16ToAnsi convert, unsigned codePage);
