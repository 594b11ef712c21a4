// The just-in-time debugger command: cut before its second option, the process id put in.
#include <gtest/gtest.h>

#include <string>

#include "invoke/DebuggerCommand.h"

namespace {

std::string Cut(const std::string& command) {
  ValueText text(command.c_str());
  CutDebuggerCommand(text);
  return text.c_str();
}

TEST(DebuggerCommand, CutEndsTheCommandJustBeforeItsSecondDash) {
  struct Case {
    const char* command;
    const char* cut;
  };
  const Case cases[] = {
      {"\"C:\\Debuggers\\dbg.exe\" -p %ld -e %ld", "\"C:\\Debuggers\\dbg.exe\" -p %ld"},
      {"dbg.exe -p %ld -e %ld -g", "dbg.exe -p %ld"},
      {"dbg.exe -p %ld", "dbg.exe -p %ld"},  // one dash: whole
      {"dbg.exe %ld", "dbg.exe %ld"},        // none: whole
      {"", ""},
      {"-x -p %ld", "-x -p %ld"},  // the first character is not searched
      {"-x -p %ld -e %ld", "-x -p %ld"},
      {"winedbg --auto %ld %ld", "winedbg "},                            // the first dash itself ends it
      {"C:\\my-tools\\dbg.exe -p %ld -e %ld", "C:\\my-tools\\dbg.exe"},  // a dash in the path counts
      {"a-b-c", "a-"},  // the character before the dash goes, whatever it is
      {"--", "--"},     // the dash at the start is not searched
      {"x--", "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cut(c.command), c.cut) << c.command;
}

TEST(DebuggerCommand, ExpansionPutsTheProcessIdIntoIntegerPlaceholders) {
  struct Case {
    const char* command;
    std::uint32_t processId;
    const char* line;
  };
  const Case cases[] = {
      {"\"C:\\dbg.exe\" -p %ld", 4242, "\"C:\\dbg.exe\" -p 4242"},
      {"dbg %ld", 0, "dbg 0"},
      {"dbg %ld", 4294967295u, "dbg 4294967295"},  // an unsigned id, never negative
      {"dbg %d %u %i %lu", 7, "dbg 7 7 7 7"},
      {"dbg %x %lX", 255, "dbg ff FF"},
      {"dbg %#x %#lX", 255, "dbg ff FF"},
      {"dbg 100%% %ld", 9, "dbg 100% 9"},
      {"dbg", 9, "dbg"},
      {"dbg %s %p %c %n", 9, "dbg %s %p %c %n"},  // nothing is read for other placeholders
      {"dbg %", 9, "dbg %"},
      {"dbg %l", 9, "dbg %l"},
      {"dbg %ld%", 9, "dbg 9%"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandDebuggerCommand(c.command, c.processId), c.line) << c.command;
}

TEST(DebuggerCommand, ExpansionNeverGrowsBeyond259Characters) {
  std::string command(255, 'x');
  command += " %ld";
  ValueText line = ExpandDebuggerCommand(command.c_str(), 1234567890);
  EXPECT_EQ(line.Length(), 259u);
  EXPECT_EQ(std::string(line.c_str()), command.substr(0, 255) + " 123");
}

// The command is read from the registry: a width there pads nothing, however large, and so
// neither costs time nor fills the line.
TEST(DebuggerCommand, ExpansionHonoursNoFlagsAndNoWidth) {
  struct Case {
    std::string command;
    const char* line;
  };
  const Case cases[] = {
      {"dbg %5ld|%-4d|%05u|%+i|% d", "dbg 42|42|42|42|42"},
      {"dbg -p %1000000ld", "dbg -p 42"},
      {"dbg -p %2147483647ld", "dbg -p 42"},
      {"dbg -p %4294967296lu", "dbg -p 42"},
      {"%99999999999999999999d", "42"},
      {"%-0+ #-0+ #16x", "2a"},
      {"%" + std::string(250, '9') + "ld", "42"},
      {"%200ld%200ld", "4242"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::string(ExpandDebuggerCommand(c.command.c_str(), 42).c_str()), c.line) << c.command.substr(0, 40);
}

}  // namespace
