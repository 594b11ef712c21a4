#pragma once
#include <cstdint>

#include "base/FixedText.h"

// The just-in-time debugger command as the system stores it ends in options for a crash
// ("-p %ld -e %ld": process and event); only the process is known here. The command is cut
// just before its second option: the character before the second '-' (searched from the
// second character on) becomes its end. With fewer than two '-' it stays whole.
void CutDebuggerCommand(ValueText& command);

// The command line for the process: every integer placeholder of the command (%ld, %lu, %d,
// %u, %i, %x, %X) becomes the process id as an unsigned number, decimal or hexadecimal;
// flags and width are read past but not honoured. "%%" becomes a single '%'; any other
// placeholder is kept as it stands, so that no text is ever read for it. The line is cut at
// its buffer's 259 characters.
ValueText ExpandDebuggerCommand(const char* command, std::uint32_t processId);
