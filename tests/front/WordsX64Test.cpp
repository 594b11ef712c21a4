// What each type means in the 64-bit words of Zelk64.dll, through the dispatcher on a real
// session: each case is an action section, and the word the function received (Word returns
// it whole into a POINTER Return, which counts every bit) or the cell it saw or left.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "base/ModuleState.h"
#include "front/Dispatcher.h"
#include "support/ForwardingInstaller.h"
#include "support/RecordingWindowing.h"
#include "support/StagedFileFixture.h"
#include "support/TestSession.h"

namespace {

using testing::Eq;
using testing::IsEmpty;

static_assert(sizeof(void*) == 8, "x64 only");

std::string Words(const std::string& body) {
  return "[DLL1]\r\nModule=" + FixturePath("zelk_words64.dll") + "\r\nSource=Local\r\n" + body;
}
// The action passes value as the callee's second word and writes that word back to R; a
// zero word is no failure here.
std::string Received(const std::string& value, const char* type = "NUMBER") {
  return Words("Success=any\r\nFunc=Word\r\nReturn=[R], POINTER\r\nArg0=in, 1, NUMBER\r\nArg1=in, " + value + ", " +
               type + "\r\n");
}

struct WordCase {
  const char* name;
  std::string staged;
  std::string property;  // what R (or the cell's property) then holds
};

class WordsX64 : public testing::Test {
 protected:
  void SetUp() override {
    ResetSilentForTests();
    session.SetProperty("NEGBIG", "-4294967296");
    session.SetProperty("HEXBIG", "0x100000000");
    session.SetProperty("TOOWIDE", "0x1FEDCBA9876543210");
  }
  void TearDown() override { ResetSilentForTests(); }

  void RunTable(const char* property, const std::vector<WordCase>& cases) {
    for (const WordCase& c : cases) {
      session.SetProperty(property, "unset");
      StagedFileFixture file(session.Handle(), c.staged);
      EXPECT_THAT(DispatchAction(session.Handle(), "DLL1"), Eq(0u)) << c.name;
      EXPECT_THAT(session.Property(property), Eq(c.property)) << c.name;
      EXPECT_THAT(windowing.boxes, IsEmpty()) << c.name;
    }
  }

  ForwardingInstaller installer;
  TestSession session{"front.msi"};
  RecordingWindowing windowing;
};

// NUMBER: the 64-bit signed range, hex up to sixteen digits, wrapping modulo 2^64.
TEST_F(WordsX64, ANumberIsAWholeWord) {
  RunTable("R", {
                    {"-1", Received("-1"), "-1"},
                    {"eight hex digits are not sign-extended", Received("0xFFFFFFFF"), "4294967295"},
                    {"sixteen hex digits", Received("0xFEDCBA9876543210"), "-81985529216486896"},
                    {"the largest", Received("9223372036854775807"), "9223372036854775807"},
                    {"one more wraps", Received("9223372036854775808"), "-9223372036854775808"},
                    {"a property below -2^32", Received("[NEGBIG]"), "-4294967296"},
                    {"a hex property above 2^32", Received("[HEXBIG]"), "4294967296"},
                    {"seventeen hex digits: the last sixteen", Received("[TOOWIDE]"), "-81985529216486896"},
                    {"null_pointer", Received("0", "null_pointer"), "0"},
                    {"no dialog window: MsiWindowHandle is 0", Received("MsiWindowHandle"), "0"},
                });
}

// The session handle is 32 bits: zero-extended, never sign-extended.
TEST_F(WordsX64, MsiHandleIsTheSessionHandleZeroExtended) {
  RunTable("R", {{"MsiHandle", Received("MsiHandle"), std::to_string(session.Handle())}});
  EXPECT_GT(std::stoll(session.Property("R")), 0);
}

// A NUMBER Return counts the low 32 bits as signed; the same word as POINTER counts all.
TEST_F(WordsX64, ANumberResultIsTheLowHalf) {
  RunTable("N", {{"NUMBER Return of 0x1FFFFFFFF",
                  Words("Func=Word\r\nReturn=[N], NUMBER\r\nArg0=in, 1, NUMBER\r\nArg1=in, 0x1FFFFFFFF, NUMBER\r\n"),
                  "-1"}});
}

// POINTER: a 32-bit value in a zeroed 8-byte cell, so that a DWORD* callee sees the number and
// a ULONGLONG* one no stray bits; a wider number fills the cell. Back from the cell: its low
// half as signed while the upper half is zero, else the whole cell.
TEST_F(WordsX64, APointerCellHoldsA32BitValueInAZeroedCell) {
  auto read = [](const char* value) {
    return Words(std::string("Func=ReadCell\r\nReturn=[C], POINTER\r\nArg0=in, ") + value + ", POINTER\r\n");
  };
  auto write = [](const char* function, const char* direction, const char* value) {
    return Words(std::string("Func=") + function + "\r\nArg0=" + direction + ", [C], POINTER\r\nArg1=in, " + value +
                 ", NUMBER\r\n");
  };
  RunTable("C", {
                    {"-1 is the DWORD 0xFFFFFFFF", read("-1"), "4294967295"},
                    {"-2^31", read("-2147483648"), "2147483648"},
                    {"2^32 fills the cell", read("4294967296"), "4294967296"},
                    {"below -2^31 fills the cell", read("-2147483649"), "-2147483649"},
                    {"a DWORD written back is signed", write("WriteDword", "out", "0xFFFFFFFE"), "-2"},
                    {"a ULONGLONG written back", write("WriteQword", "out", "0x100000000"), "4294967296"},
                    {"a ULONGLONG -1", write("WriteQword", "out", "-1"), "-1"},
                });
  // A DWORD written into a cell that held a wider number leaves its upper half standing.
  session.SetProperty("C", "4294967296");
  StagedFileFixture file(session.Handle(), write("WriteDword", "inout", "5"));
  ASSERT_THAT(DispatchAction(session.Handle(), "DLL1"), Eq(0u));
  EXPECT_THAT(session.Property("C"), Eq("4294967301"));
}

}  // namespace
