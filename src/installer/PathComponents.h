#pragma once

class IniCodePage;

// Parts of ANSI paths found as the file system finds them: the byte after a lead byte is
// the trail byte of that character, never a separator (in code page 932 many characters end
// in 0x5C, the backslash).

// The part after the last '\\', '/' or ':' that starts a character (the whole path if none).
const char* LastPathComponent(const IniCodePage& codePage, const char* path);

// True when a lead byte in text has no trail byte that any double-byte code page allows
// (below 0x40, the end of the text included): the system would read the bytes as other
// characters than the module does.
bool HasBrokenCharacter(const IniCodePage& codePage, const char* text);

// True when path names a file directly in folder (given with or without its trailing
// backslash): the folder, one backslash and a name without '\\' or '/'. Single-byte letters
// match in either case; double-byte characters match as they stand.
bool LiesDirectlyInFolder(const IniCodePage& codePage, const char* path, const char* folder);
