#pragma once
#include "ini/IniCodePage.h"
#include "ini/IniFileText.h"

// How this build turns a description file's bytes into text, as the module would on the
// target machine. requested is a code page number given on the command line, 0 for the
// build's default: on Windows the system's ANSI code page (exactly as Zelk.dll reads), on
// Linux a single-byte code page whose UTF-16 conversion keeps U+0000..U+00FF.
const IniCodePage& HostIniCodePage(unsigned requested);
Utf16ToAnsi HostUtf16ToAnsi();
// The code page number handed to the conversion.
unsigned HostConversionCodePage(unsigned requested);
