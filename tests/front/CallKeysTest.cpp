// The keys Convention and Success and the type WSTRING, through the dispatcher: each case is
// an action section (the word), the function it calls on a real session with a test module,
// and the result the installer gets back with what the properties, boxes and log then hold.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/ModuleState.h"
#include "front/Dispatcher.h"
#include "support/ByWordWidth.h"
#include "support/ForwardingInstaller.h"
#include "support/RecordingWindowing.h"
#include "support/StagedFileFixture.h"
#include "support/TestSession.h"

namespace {

using testing::AnyOf;
using testing::Contains;
using testing::ElementsAre;
using testing::Eq;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

// The section is named DLL1, the same word Run passes to DispatchAction, so the two must change
// together. The body is appended as it stands: each entry in it needs its own line end, and its
// keys come after Module and Source.
std::string Section(const std::string& module, const std::string& body) {
  return "[DLL1]\r\nModule=" + module + "\r\nSource=Local\r\n" + body;
}
// These helpers differ only in the module the section names. The test modules go through
// FixturePath, while Kernel gives the bare name of a system library, so its cases call functions
// that the tests did not write.
std::string Arith(const std::string& body) { return Section(FixturePath("zelk_arith.dll"), body); }
std::string Wide(const std::string& body) { return Section(FixturePath("zelk_wide.dll"), body); }
std::string Stack(const std::string& body) { return Section(FixturePath("zelk_stack.dll"), body); }
std::string Cdecl(const std::string& body) { return Section(FixturePath("zelk_cdecl.dll"), body); }
std::string Data(const std::string& body) { return Section(FixturePath("zelk_data.dll"), body); }
std::string Text(const std::string& body) { return Section(FixturePath("zelk_text.dll"), body); }
std::string Kernel(const std::string& body) { return Section("kernel32.dll", body); }
// A system function that answers a Windows error code: 0 for success.
std::string Registry(const std::string& body) { return Section("advapi32.dll", body); }

// The installer's ERROR_INSTALL_FAILURE. The tables expect this one code for a refused entry, a
// fault in the called function and a result that breaks the Success rule alike; the box, the log
// and the properties tell these apart.
constexpr UINT kFailed = 1603;

// One row of a table for RunTable. The properties hold plain pointers, so the text behind them
// must live until RunTable returns: a literal does, and so does the c_str() of a temporary written
// inside the call's own braces, which is destroyed only when the whole call expression ends.
struct Case {
  const char* name;
  std::string staged;
  UINT result;
  std::vector<std::pair<const char*, const char*>> properties;  // "" also for a property never set
  const char* box;                                              // nullptr: none
};

// Runs staged sections through the real dispatcher against one session per test. Run stages a
// section and dispatches it, RunTable does so for a list of cases and compares result, properties
// and boxes, and Log gives what the installer was told. Session and log are shared by all actions
// of a test, so properties and log lines of an earlier action are still there when a later one is
// judged.
class CallKeys : public testing::Test {
 protected:
  // The reset stands on both sides of a test because this state lives outside the fixture: what an
  // earlier test left would otherwise reach this one, and what this one leaves would reach the
  // next.
  void SetUp() override { ResetSilentForTests(); }
  void TearDown() override { ResetSilentForTests(); }

  // Stages the text, dispatches it and returns the installer's result. The staged file is a local
  // object, so it lasts exactly as long as the dispatch and each call starts from a fresh one.
  UINT Run(const std::string& staged) {
    StagedFileFixture file(session.Handle(), staged);
    return DispatchAction(session.Handle(), "DLL1");
  }
  // Boxes are cleared before each case, but properties and log lines are not. A case should
  // therefore write to a property name of its own, as S1, S2 and so on do, or expect another value
  // than the case before it; otherwise a leftover value would pass for a new one. The checks are
  // EXPECTs, so one failing case does not hide those after it, and the case name is in each
  // message.
  void RunTable(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      windowing.boxes.clear();
      EXPECT_THAT(Run(c.staged), Eq(c.result)) << c.name;
      for (const auto& property : c.properties)
        EXPECT_THAT(session.Property(property.first), Eq(property.second)) << c.name << ": " << property.first;
      std::vector<std::string> boxes;
      for (const auto& box : windowing.boxes) boxes.push_back(box.text);
      if (c.box)
        EXPECT_THAT(boxes, ElementsAre(c.box)) << c.name;
      else
        EXPECT_THAT(boxes, IsEmpty()) << c.name;
    }
  }
  // Goes through the wide installer function because a narrow one would squeeze the value through
  // the ANSI code page and lose characters before the action ran. The ASSERT leaves only this
  // helper, not the test that called it.
  void SetWide(const wchar_t* name, const std::wstring& value) {
    ASSERT_EQ(MsiSetPropertyW(session.Handle(), name, value.c_str()), 0u);
  }
  std::wstring WideProperty(const wchar_t* name) {
    // Counted in UTF-16 units, with room to spare for the longest value these tests read back,
    // which has 1023.
    std::vector<wchar_t> value(4096);
    // In and out: the call takes the buffer's capacity here and leaves the value's length without
    // the terminator, which is the length the string below is built with.
    DWORD size = static_cast<DWORD>(value.size());
    EXPECT_EQ(MsiGetPropertyW(session.Handle(), name, value.data(), &size), 0u);
    return std::wstring(value.data(), size);
  }
  // The log lines of the last action.
  std::vector<std::string> Log() const { return installer.infoMessages; }

  ForwardingInstaller installer;
  TestSession session{"front.msi"};
  RecordingWindowing windowing;
};

// Without a Success entry, or with an empty one, the rule is nonzero. The hresult rule looks at
// the sign: 1 passes, while 0x80070005 is -2147024891 as a signed 32-bit number and fails. S5
// shows the order of steps: the result is written to the property first and judged afterwards, so
// a failed action still leaves its 5. The words are compared exactly, so another letter case or a
// leading blank is refused with the offending text in the box.
TEST_F(CallKeys, SuccessDecidesWhichResultsFailTheAction) {
  RunTable({
      {"no Success entry: zero fails",
       Arith("Func=Echo\r\nReturn=[S1], NUMBER\r\nArg0=in, 0, NUMBER\r\n"),
       kFailed,
       {{"S1", "0"}},
       nullptr},
      {"empty Success entry",
       Arith("Success=\r\nFunc=Echo\r\nReturn=[S2], NUMBER\r\nArg0=in, 0, NUMBER\r\n"),
       kFailed,
       {{"S2", "0"}},
       nullptr},
      {"nonzero, 5",
       Arith("Success=nonzero\r\nFunc=Echo\r\nReturn=[S3], NUMBER\r\nArg0=in, 5, NUMBER\r\n"),
       0,
       {{"S3", "5"}},
       nullptr},
      {"zero, 0",
       Arith("Success=zero\r\nFunc=Echo\r\nReturn=[S4], NUMBER\r\nArg0=in, 0, NUMBER\r\n"),
       0,
       {{"S4", "0"}},
       nullptr},
      {"zero, 5: written back, then failed",
       Arith("Success=zero\r\nFunc=Echo\r\nReturn=[S5], NUMBER\r\nArg0=in, 5, NUMBER\r\n"),
       kFailed,
       {{"S5", "5"}},
       nullptr},
      {"hresult, S_FALSE",
       Arith("Success=hresult\r\nFunc=Echo\r\nReturn=[S6], NUMBER\r\nArg0=in, 1, NUMBER\r\n"),
       0,
       {{"S6", "1"}},
       nullptr},
      {"hresult, E_ACCESSDENIED",
       Arith("Success=hresult\r\nFunc=Echo\r\nReturn=[S7], NUMBER\r\nArg0=in, 0x80070005, NUMBER\r\n"),
       kFailed,
       {{"S7", "-2147024891"}},
       nullptr},
      {"any, 0",
       Arith("Success=any\r\nFunc=Echo\r\nReturn=[S8], NUMBER\r\nArg0=in, 0, NUMBER\r\n"),
       0,
       {{"S8", "0"}},
       nullptr},
      {"any, E_FAIL", Arith("Success=any\r\nFunc=Echo\r\nArg0=in, 0x80004005, NUMBER\r\n"), 0, {}, nullptr},
      {"unknown word: nothing is read or called",
       Arith("Success=Zero\r\nFunc=Echo\r\nReturn=[S9], NUMBER\r\nArg0=in, [NO_SUCH], NUMBER\r\n"),
       kFailed,
       {{"S9", ""}},
       "Unrecogonizable token 'Zero' in DLL_.ini file."},
      {"a blank before the word",
       Arith("Success= zero\r\nFunc=ReturnZero\r\n"),
       kFailed,
       {},
       "Unrecogonizable token ' zero' in DLL_.ini file."},
  });
}

// A function that returns a 32-bit BOOL, int, DWORD or HRESULT may leave the upper half of
// rax as it happens to be: every rule reads the low 32 bits, as a signed number, unless the
// Return type makes the result an address. Halves(low, high) leaves high above low.
TEST_F(CallKeys, BitsAboveA32BitResultFoolNoRule) {
  // Puts the keys in front of a call of Halves; each key in the text must bring its own line end,
  // since Func follows directly.
  auto halves = [](const char* keys, const char* low, const char* high) {
    return Arith(std::string(keys) + "Func=Halves\r\nArg0=in, " + low + ", NUMBER\r\nArg1=in, " + high +
                 ", NUMBER\r\n");
  };
  // The pairs are chosen so that a rule reading all 64 bits would decide otherwise. Low 0 under
  // 0xDEADBEEF is nonzero as a whole but FALSE in its low half. Low 0x80004005 under 0 is positive
  // as a 64-bit number but negative in 32 bits, so hresult must fail it. In H9 the POINTER type
  // makes the whole word count: 1 above 0 is 0x100000000, or 4294967296, at x64, and plain 0 at 32
  // bits.
  RunTable({
      {"nonzero, FALSE under garbage",
       halves("Return=[H1], NUMBER\r\n", "0", "0xDEADBEEF"),
       kFailed,
       {{"H1", "0"}},
       nullptr},
      {"nonzero, FALSE under garbage, no Return", halves("", "0", "1"), kFailed, {}, nullptr},
      {"nonzero, TRUE under all ones", halves("Return=[H3], NUMBER\r\n", "1", "0xFFFFFFFF"), 0, {{"H3", "1"}}, nullptr},
      {"nonzero, -1 in the low half", halves("Return=[H4], NUMBER\r\n", "0xFFFFFFFF", "0"), 0, {{"H4", "-1"}}, nullptr},
      {"zero, ERROR_SUCCESS under garbage",
       halves("Success=zero\r\nReturn=[H5], NUMBER\r\n", "0", "0x12345678"),
       0,
       {{"H5", "0"}},
       nullptr},
      {"zero, ERROR_ACCESS_DENIED",
       halves("Success=zero\r\nReturn=[H6], NUMBER\r\n", "5", "0x12345678"),
       kFailed,
       {{"H6", "5"}},
       nullptr},
      {"hresult, S_OK under a sign bit above", halves("Success=hresult\r\n", "0", "0x80000000"), 0, {}, nullptr},
      {"hresult, E_FAIL under zero",
       halves("Success=hresult\r\nReturn=[H8], NUMBER\r\n", "0x80004005", "0"),
       kFailed,
       {{"H8", "-2147467259"}},
       nullptr},
      // An address counts every bit at x64: a pointer whose low half is zero is no null pointer.
      {"nonzero, POINTER Return",
       halves("Return=[H9], POINTER\r\n", "0", "1"),
       ByWordWidth(kFailed, 0u),
       {{"H9", ByWordWidth("0", "4294967296")}},
       nullptr},
  });
  // The log names the half that did not count.
  installer.infoMessages.clear();
  // An ASSERT, because the log line checked next is worth reading only when this action took the
  // expected path. A 32-bit result has no upper half, so the expected line ends after the number
  // there; Contains with a plain string compares the whole line, not a part of it.
  ASSERT_THAT(Run(halves("Return=[H10], NUMBER\r\n", "0", "0xDEADBEEF")), Eq(kFailed));
  EXPECT_THAT(Log(), Contains(ByWordWidth<std::string>("DLL1: Halves returned 0 (0x00000000)",
                                                       "DLL1: Halves returned 0 (0x00000000), upper half "
                                                       "0xDEADBEEF not counted")));
}

// RegOpenKeyExA answers a Windows error code; with Success=zero its failure is a real one.
TEST_F(CallKeys, ZeroFitsAFunctionThatAnswersAnErrorCodeAndLogsItsText) {
  // All of the call but Arg1, which withKey adds. The key handle comes back through a POINTER cell
  // because a handle is as wide as an address, while the function's own result is a 32-bit code
  // and is bound as NUMBER.
  const std::string open =
      "Success=zero\r\nFunc=RegOpenKeyExA\r\nReturn=[OPENED], NUMBER\r\n"
      "Arg0=in, 0x80000002, NUMBER\r\nArg2=in, 0, NUMBER\r\nArg3=in, 0x20019, NUMBER\r\n"
      "Arg4=out, [HKEY], POINTER\r\n";
  // Works on a copy, so open serves again for the next key. The new line goes in front of the
  // first \"Arg2\" in the text, which keeps the arguments in order: for Software the section then
  // reads Arg0, Arg1=in, \"Software\", STRING, Arg2 and so on.
  auto withKey = [&](const char* key) {
    std::string body = open;
    body.insert(body.find("Arg2"), std::string("Arg1=in, \"") + key + "\", STRING\r\n");
    return Registry(body);
  };
  // Here the default rule would have it backwards: 0, the success of this function, would fail the
  // action, and the 2 for a missing key would pass.
  RunTable({
      {"a key that exists", withKey("Software"), 0, {{"OPENED", "0"}}, nullptr},
      {"a key that does not", withKey("Software\\No Such Zelk Key"), kFailed, {{"OPENED", "2"}}, nullptr},
  });
  // Number and system text must stand in one and the same line, hence AllOf inside Contains. The
  // text has two accepted wordings because the system supplies it, and Wine words it differently
  // from Windows.
  EXPECT_THAT(Log(), Contains(AllOf(
                         HasSubstr("DLL1: result 1603: Success=zero, but the function returned 2 "
                                   "(0x00000002): "),
                         AnyOf(HasSubstr("File not found"), HasSubstr("The system cannot find the file specified")))));
  // The key of the first call, closed the same way.
  ASSERT_THAT(Run(withKey("Software")), Eq(0u));
  // The handle crosses from one action to another as the text of a property: the action before
  // wrote it to HKEY, and this one reads it back as a number. RegCloseKey answering 0 shows that
  // the value survived the way there and back.
  EXPECT_THAT(Run(Registry("Success=zero\r\nFunc=RegCloseKey\r\nArg0=in, [HKEY], NUMBER\r\n")), Eq(0u));
}

// A result word bound for a hidden property reaches the log neither as a number nor as the
// system's text for it.
TEST_F(CallKeys, AHiddenReturnPropertyKeepsTheResultWordOutOfTheLog) {
  // The first run has nothing hidden and shows that the number and the system's text do reach the
  // log in this situation. Without it, the search for their absence further down would also pass
  // if the lines were never written at all.
  session.SetProperty("INWORD", "0x80070005");
  const std::string section =
      Arith("Success=zero\r\nFunc=Echo\r\nReturn=[RETWORD], NUMBER\r\nArg0=in, [INWORD], NUMBER\r\n");
  ASSERT_THAT(Run(section), Eq(kFailed));
  EXPECT_THAT(Log(), Contains("DLL1: Echo returned -2147024891 (0x80070005)"));
  EXPECT_THAT(Log(), Contains(AllOf(StartsWith("DLL1: result 1603: Success=zero, but the function returned "
                                               "-2147024891 (0x80070005): "),
                                    AnyOf(HasSubstr("Access denied"), HasSubstr("Access is denied")))));

  // The open run's lines hold the very number and text that the loop below forbids, so they have
  // to go first.
  installer.infoMessages.clear();
  // INWORD is hidden together with RETWORD because Echo returns what it is given: the log line of
  // Arg0 would otherwise show the same word that the result line masks.
  session.SetProperty("MsiHiddenProperties", "INWORD;RETWORD");
  ASSERT_THAT(Run(section), Eq(kFailed));
  EXPECT_THAT(session.Property("RETWORD"), Eq("-2147024891"));  // written back all the same
  EXPECT_THAT(Log(), Contains("DLL1: Echo returned **********"));
  EXPECT_THAT(Log(), Contains("DLL1: result 1603: Success=zero, but the function returned **********"));
  // Looks at every line, not just the two masked ones, and for the decimal form, the hexadecimal
  // form and the system's text, since the text alone would give the code away.
  for (const std::string& line : Log()) {
    EXPECT_THAT(line, Not(HasSubstr("2147024891"))) << line;
    EXPECT_THAT(line, Not(HasSubstr("80070005"))) << line;
    EXPECT_THAT(line, Not(AnyOf(HasSubstr("Access denied"), HasSubstr("Access is denied")))) << line;
  }
}

// The expected numbers show the order of the arguments as well as the call: Digits2 with 1 and 2
// gives 18, which is 0x12, where swapped arguments would give 0x21, or 33. CdeclDigits3 with 1, 2
// and 3 gives 291, which is 0x123.
TEST_F(CallKeys, ConventionWords) {
  // Lets one cdecl case take its last argument from a property instead of a literal, so that both
  // sources pass through that convention.
  session.SetProperty("DIGIT3", "3");
  // At 32 bits a stdcall function removes its own arguments and a cdecl caller does it instead, so
  // a wrong word leaves the stack pointer off by three words in C11 and C12. The action then fails
  // with a box, and unlike a result that breaks the Success rule, the return value is not written
  // back. A function without parameters has nothing to remove, so in C13 the wrong word does no
  // harm. Blanks are treated unevenly: one after the word is dropped, while one in front of it, as
  // in the Success table, is kept and refused.
  RunTable({
      {"no Convention entry",
       Arith("Func=Digits2\r\nReturn=[C1], NUMBER\r\nArg0=in, 1, NUMBER\r\n"
             "Arg1=in, 2, NUMBER\r\n"),
       0,
       {{"C1", "18"}},
       nullptr},
      {"stdcall",
       Arith("Convention=stdcall\r\nFunc=Digits2\r\nReturn=[C2], NUMBER\r\nArg0=in, 1, NUMBER\r\n"
             "Arg1=in, 2, NUMBER\r\n"),
       0,
       {{"C2", "18"}},
       nullptr},
      {"empty", Arith("Convention=\r\nFunc=NoArgs\r\nReturn=[C3], NUMBER\r\n"), 0, {{"C3", "24589"}}, nullptr},
      {"stdcall for a cdecl function: the stack test still holds",
       Stack("Convention=stdcall\r\nFunc=LeavesTwo\r\nArg0=in, 1, NUMBER\r\nArg1=in, 2, NUMBER\r\n"),
       kFailed,
       {},
       "The DLL call 'LeavesTwo' caused a corrupted stack, make sure you have correct number of parameters and "
       "the function uses standard calling convention."},
      {"cdecl",
       Cdecl("Convention=cdecl\r\nFunc=CdeclDigits3\r\nReturn=[C5], NUMBER\r\nArg0=in, 1, NUMBER\r\n"
             "Arg1=in, 2, NUMBER\r\nArg2=in, [DIGIT3], NUMBER\r\n"),
       0,
       {{"C5", "291"}},
       nullptr},
      {"cdecl without parameters",
       Cdecl("Convention=cdecl\r\nFunc=CdeclNoArgs\r\nReturn=[C6], NUMBER\r\n"),
       0,
       {{"C6", "52716"}},
       nullptr},
      {"cdecl with text and cell out-arguments",
       Cdecl("Convention=cdecl\r\nFunc=CdeclBracket\r\nReturn=[C7], NUMBER\r\nArg0=in, \"abc\", STRING\r\n"
             "Arg1=out, [C7TEXT], STRING\r\nArg2=out, [C7LEN], POINTER\r\n"),
       0,
       {{"C7", "1"}, {"C7TEXT", "(abc)"}, {"C7LEN", "3"}},
       nullptr},
      {"cdecl with a wide text",
       Cdecl("Convention=cdecl\r\nFunc=CdeclWideLength\r\nReturn=[C8], NUMBER\r\n"
             "Arg0=in, \"wide\", WSTRING\r\n"),
       0,
       {{"C8", "4"}},
       nullptr},
      {"cdecl and Success=zero, 0",
       Cdecl("Convention=cdecl\r\nSuccess=zero\r\nFunc=CdeclStatus\r\n"
             "Return=[C9], NUMBER\r\nArg0=in, 0, NUMBER\r\n"),
       0,
       {{"C9", "0"}},
       nullptr},
      {"cdecl and Success=zero, 5",
       Cdecl("Convention=cdecl\r\nSuccess=zero\r\nFunc=CdeclStatus\r\n"
             "Return=[C10], NUMBER\r\nArg0=in, 5, NUMBER\r\n"),
       kFailed,
       {{"C10", "5"}},
       nullptr},
      {"stdcall for a cdecl function of three parameters",
       Cdecl("Convention=stdcall\r\nFunc=CdeclDigits3\r\nReturn=[C11], NUMBER\r\nArg0=in, 1, NUMBER\r\n"
             "Arg1=in, 2, NUMBER\r\nArg2=in, 3, NUMBER\r\n"),
       // x64 has one convention: the word changes nothing there.
       ByWordWidth(kFailed, 0u),
       {{"C11", ByWordWidth<const char*>("", "291")}},
       ByWordWidth<const char*>("The DLL call 'CdeclDigits3' caused a corrupted stack, make sure you have correct "
                                "number of parameters and the function uses standard calling convention.",
                                nullptr)},
      {"cdecl for a stdcall function",
       Cdecl("Convention=cdecl\r\nFunc=StdcallDigits3\r\nReturn=[C12], NUMBER\r\nArg0=in, 1, NUMBER\r\n"
             "Arg1=in, 2, NUMBER\r\nArg2=in, 3, NUMBER\r\n"),
       ByWordWidth(kFailed, 0u),
       {{"C12", ByWordWidth<const char*>("", "291")}},
       ByWordWidth<const char*>("The DLL call 'StdcallDigits3' caused a corrupted stack, make sure you have correct "
                                "number of parameters and the function uses standard calling convention.",
                                nullptr)},
      {"cdecl for a stdcall function without parameters: nothing to remove either way",
       Arith("Convention=cdecl\r\nFunc=NoArgs\r\nReturn=[C13], NUMBER\r\n"),
       0,
       {{"C13", "24589"}},
       nullptr},
      {"letter case counts",
       Arith("Convention=Cdecl\r\nFunc=NoArgs\r\nReturn=[C4], NUMBER\r\n"),
       kFailed,
       {{"C4", ""}},
       "Unrecogonizable token 'Cdecl' in DLL_.ini file."},
      {"another convention",
       Arith("Convention=fastcall\r\nFunc=NoArgs\r\n"),
       kFailed,
       {},
       "Unrecogonizable token 'fastcall' in DLL_.ini file."},
      {"a blank after the word: the reader drops it, as from every value",
       Cdecl("Convention=cdecl \r\nFunc=CdeclNoArgs\r\nReturn=[C14], NUMBER\r\n"),
       0,
       {{"C14", "52716"}},
       nullptr},
  });
}

// A cdecl function without parameters takes any number of words: 256 are called, the 257th
// fails the action before the call, in the log and in the box.
TEST_F(CallKeys, OneCallTakesAtMost256Arguments) {
  // Built by a loop so that the count is exact: the numbers run from Arg0 to Arg255, and each
  // argument's value is its own index, which lets the log show that the last one arrived as
  // itself.
  std::string arguments;
  for (int n = 0; n < 256; ++n) arguments += "Arg" + std::to_string(n) + "=in, " + std::to_string(n) + ", NUMBER\r\n";
  const std::string body = "Convention=cdecl\r\nFunc=CdeclNoArgs\r\nReturn=[WORDS], NUMBER\r\n" + arguments;
  // The result of CdeclNoArgs does not depend on the words passed, so 52716 shows that the call
  // was made and that the stack was in order after 256 words had been pushed and removed.
  RunTable({
      {"256 arguments", Cdecl(body), 0, {{"WORDS", "52716"}}, nullptr},
  });
  EXPECT_THAT(Log(), Contains(StartsWith("DLL1: Arg255: in NUMBER 255 ")));
  // Both leftovers of the passing case would mislead the next checks: its log has the line
  // \"CdeclNoArgs returned\", which must not appear below, and WORDS still holds 52716, which
  // could not be told from a value written by the refused call.
  installer.infoMessages.clear();
  session.SetProperty("WORDS", "");
  // Two arguments over the limit are given, and the complaint names the first of them.
  RunTable({
      {"257 arguments",
       Cdecl(body + "Arg256=in, 256, NUMBER\r\nArg257=in, 257, NUMBER\r\n"),
       kFailed,
       {{"WORDS", ""}},
       "Unrecogonizable token 'Arg256' in DLL_.ini file."},
  });
  // The box has only the general message about a token, so the reason, the limit of 256, is
  // checked in the log.
  EXPECT_THAT(Log(),
              Contains("DLL1: Arg256: more than 256 arguments: no function takes that many, the call is not made"));
  for (const std::string& line : Log()) EXPECT_THAT(line, Not(HasSubstr("CdeclNoArgs returned"))) << line;
}

// Greek, German and Japanese: no ANSI code page holds them all.
const std::wstring kMixed =
    L"Gr\x00FC\x00DF"
    L"e \x03A9\x03BC\x03AD\x03B3\x03B1 \x65E5\x672C";
// The same text as kMixed in UTF-8 bytes, for comparison with narrow log lines; a change to one
// needs the same change to the other. Both literals are broken before the \"e\" on purpose: a
// hexadecimal escape takes in every hex digit that follows, so \\x9F directly before an e would be
// read as \\x9Fe.
const char kMixedUtf8[] =
    "Gr\xC3\xBC\xC3\x9F"
    "e \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE6\x97\xA5\xE6\x9C\xAC";

// Text goes in and out by the wide functions from end to end. The return value 14 is the length of
// kMixed in UTF-16 units, without the two brackets that WideDecorate puts around it.
TEST_F(CallKeys, WideStringsKeepEveryCharacter) {
  SetWide(L"WIDEIN", kMixed);
  SetWide(L"WIDEIO", kMixed);
  // One unit too long on purpose: the default buffer has 1024 units and the terminator needs one,
  // so 1023 is the longest value that fits. The action must fail before the call instead of
  // passing a shortened text.
  SetWide(L"WIDELONG", std::wstring(1024, L'\x03A9'));
  // The cases with wide results list no property here, because the table compares narrow text and
  // could not tell a lost character from a kept one. Their values are read back through
  // WideProperty after the table.
  RunTable({
      {"in from a property, out to one",
       Wide("Func=WideDecorate\r\nReturn=[W1], NUMBER\r\nArg0=in, [WIDEIN], WSTRING\r\n"
            "Arg1=out, [WIDEOUT], WSTRING\r\n"),
       0,
       {{"W1", "14"}},
       nullptr},
      {"inout", Wide("Func=WideAppend\r\nArg0=inout, [WIDEIO], WSTRING\r\n"), 0, {}, nullptr},
      {"a literal",
       Wide("Func=WideFirstUnit\r\nReturn=[W2], NUMBER\r\nArg0=in, \"A\", WSTRING\r\n"),
       0,
       {{"W2", "65"}},
       nullptr},
      {"a full buffer", Wide("Func=WideFillAll\r\nArg0=out, [WIDEFULL], WSTRING\r\n"), 0, {}, nullptr},
      {"a text inside the module, which is released after the call",
       Wide("Func=WideStatic\r\nReturn=[WIDERET], WSTRING\r\n"),
       0,
       {},
       nullptr},
      {"a returned address that cannot be read",
       Wide("Func=WideUnreadable\r\nReturn=[WIDEBAD], WSTRING\r\n"),
       kFailed,
       {{"WIDEBAD", ""}},
       "The DLL being called encountered a problem. "},
      {"a property of 1024 units",
       Wide("Func=WideLength\r\nArg0=in, [WIDELONG], WSTRING\r\n"),
       kFailed,
       {},
       "Failed to retrieve value of the property 'WIDELONG' from the MSI package."},
      {"out on a literal",
       Wide("Func=WideLength\r\nArg0=out, \"x\", WSTRING\r\n"),
       kFailed,
       {},
       "Argument '\"x\"' has an \"out\" direction, but it is not a property."},
      {"the type name is exact",
       Wide("Func=WideLength\r\nArg0=in, \"x\", wstring\r\n"),
       kFailed,
       {},
       "Unrecognizable data type 'wstring'."},
  });
  // The outer brackets come from WideDecorate; everything between them must be the input, unit for
  // unit.
  EXPECT_EQ(WideProperty(L"WIDEOUT"), L"<" + kMixed + L">");
  EXPECT_EQ(WideProperty(L"WIDEIO"), kMixed + L"\x00B7\x03A9");
  // The function fills all 1024 units and leaves no terminator, so the last unit is given up for
  // one and 1023 remain.
  EXPECT_EQ(WideProperty(L"WIDEFULL"), std::wstring(1023, L'W'));
  // The returned pointer leads into the module's own memory, so the text has to be copied before
  // the module is unloaded; after that the address is no longer valid.
  EXPECT_EQ(WideProperty(L"WIDERET"), L"\x03A9\x03BC\x03AD\x03B3\x03B1 inside zelk_wide");
  // A null handle means the module is not loaded in this process any more, also after the case
  // that faulted: each action has given back the reference it took.
  EXPECT_EQ(GetModuleHandleA("zelk_wide.dll"), nullptr);
}

// The log shows wide values as UTF-8 text, and masks those of hidden properties.
TEST_F(CallKeys, WideValuesInTheLog) {
  // The same section runs twice, first open and then hidden. The open run proves that both values
  // are logged in full, which gives the search for their absence after the second run its meaning.
  SetWide(L"WIDEIN", kMixed);
  const std::string section =
      Wide("Func=WideDecorate\r\nArg0=in, [WIDEIN], WSTRING\r\nArg1=out, [WIDEOUT], WSTRING\r\n");
  ASSERT_THAT(Run(section), Eq(0u));
  EXPECT_THAT(Log(), Contains(std::string("DLL1: Arg0: in WSTRING \"") + kMixedUtf8 + "\" from [WIDEIN]"));
  EXPECT_THAT(Log(), Contains(std::string("DLL1: property WIDEOUT = \"<") + kMixedUtf8 + ">\""));

  installer.infoMessages.clear();
  // The names are separated by semicolons. Both need hiding, since WIDEOUT holds the text of
  // WIDEIN between brackets.
  session.SetProperty("MsiHiddenProperties", "WIDEIN;WIDEOUT");
  ASSERT_THAT(Run(section), Eq(0u));
  EXPECT_THAT(Log(), Contains("DLL1: Arg0: in WSTRING ********** from [WIDEIN]"));
  EXPECT_THAT(Log(), Contains("DLL1: property WIDEOUT = **********"));
  // The two bytes are the UTF-8 form of the capital omega, which occurs in both values, so one
  // search finds either of them in a line.
  for (const std::string& line : Log()) EXPECT_THAT(line, Not(HasSubstr("\xCE\xA9"))) << line;
}

// GUID arguments: the 16 bytes the function reads are the structure of the registry form,
// and what it writes comes back in upper-case registry form.
TEST_F(CallKeys, GuidArguments) {
  // Three forms of input: lower case, which is accepted, upper case, and one that is a digit short
  // in its last group and must be refused.
  session.SetProperty("GIN", "{00112233-4455-6677-8899-aabbccddeeff}");
  session.SetProperty("GIO", "{00112233-4455-6677-8899-AABBCCDDEEFF}");
  session.SetProperty("GBAD", "{00112233-4455-6677-8899-AABBCCDDEEF}");
  // NextGuid changes both ends of the structure, so that the whole of it is seen to travel: Data1
  // goes from 00112233 to 00112234, and the last byte from FF round to 00 without a carry into EE.
  // Data1 of 7FFFFFFE is 2147483646, which shows that the first group is stored as a number in the
  // machine's byte order, not as bytes in text order. A literal needs its quotes or # signs; bare
  // braces are refused. A refused inout value leaves the property as it was.
  RunTable({
      {"in from a literal",
       Data("Func=GuidMatches\r\nArg0=in, \"{00112233-4455-6677-8899-AABBCCDDEEFF}\", GUID\r\n"),
       0,
       {},
       nullptr},
      {"in from a property in lower case", Data("Func=GuidMatches\r\nArg0=in, [GIN], GUID\r\n"), 0, {}, nullptr},
      {"Data1 as the function reads it",
       Data("Func=GuidData1\r\nReturn=[D1], NUMBER\r\nArg0=in, #{7FFFFFFE-0000-0000-0000-000000000000}#, GUID\r\n"),
       0,
       {{"D1", "2147483646"}},
       nullptr},
      {"another GUID does not match",
       Data("Func=GuidMatches\r\nArg0=in, \"{00112233-4455-6677-8899-AABBCCDDEEFE}\", GUID\r\n"),
       kFailed,
       {},
       nullptr},
      {"out",
       Data("Func=WriteGuid\r\nArg0=out, [GOUT], GUID\r\n"),
       0,
       {{"GOUT", "{01234567-89AB-CDEF-FEDC-BA9876543210}"}},
       nullptr},
      {"inout",
       Data("Func=NextGuid\r\nArg0=inout, [GIO], GUID\r\n"),
       0,
       {{"GIO", "{00112234-4455-6677-8899-AABBCCDDEE00}"}},
       nullptr},
      {"a malformed literal: not called",
       Data("Func=WriteGuid\r\nArg0=in, {00112233-4455-6677-8899-AABBCCDDEEFF}, GUID\r\n"),
       kFailed,
       {},
       "Unrecogonizable token '{00112233-4455-6677-8899-AABBCCDDEEFF}' in DLL_.ini file."},
      {"a malformed property",
       Data("Func=NextGuid\r\nArg0=inout, [GBAD], GUID\r\n"),
       kFailed,
       {{"GBAD", "{00112233-4455-6677-8899-AABBCCDDEEF}"}},
       "Unrecogonizable token '[GBAD] = {00112233-4455-6677-8899-AABBCCDDEEF}' in DLL_.ini file."},
      {"out on a literal",
       Data("Func=WriteGuid\r\nArg0=out, \"{00112233-4455-6677-8899-AABBCCDDEEFF}\", GUID\r\n"),
       kFailed,
       {},
       "Argument '\"{00112233-4455-6677-8899-AABBCCDDEEFF}\"' has an \"out\" direction, but it is not a property."},
      {"a seventeenth byte faults at the guard page: nothing written back",
       Data("Func=GuidOverrun\r\nArg0=out, [GOVER], GUID\r\n"),
       kFailed,
       {{"GOVER", ""}},
       "The DLL being called encountered a problem. "},
  });
  // The line shows the value as it went in, before NextGuid changed it. The log still holds the
  // lines of all cases of the table, so an earlier one can be checked here.
  EXPECT_THAT(Log(), Contains("DLL1: Arg0: inout GUID {00112233-4455-6677-8899-AABBCCDDEEFF} from [GIO]"));
  EXPECT_THAT(Log(), Contains("DLL1: property GOUT = \"{01234567-89AB-CDEF-FEDC-BA9876543210}\""));
}

// A hidden property's GUID is neither logged nor named by the failure.
TEST_F(CallKeys, AHiddenGuidStaysOutOfTheLogAndTheBox) {
  // GSECRETBAD is malformed so that the refusal itself is tested: for the open property GBAD the
  // box quotes name and value, while for a hidden one it may give the name only.
  session.SetProperty("MsiHiddenProperties", "GSECRET;GSECRETBAD");
  session.SetProperty("GSECRET", "{00112233-4455-6677-8899-AABBCCDDEEFF}");
  session.SetProperty("GSECRETBAD", "{secret-value}");
  RunTable({
      {"hidden, well formed", Data("Func=GuidMatches\r\nArg0=in, [GSECRET], GUID\r\n"), 0, {}, nullptr},
      {"hidden, malformed",
       Data("Func=GuidMatches\r\nArg0=in, [GSECRETBAD], GUID\r\n"),
       kFailed,
       {},
       "Unrecogonizable token '[GSECRETBAD]' in DLL_.ini file."},
  });
  EXPECT_THAT(Log(), Contains("DLL1: Arg0: in GUID ********** from [GSECRET]"));
  // The first string is the tail of the well-formed GUID and the second the malformed value, so a
  // partly masked value would be caught as well.
  for (const std::string& line : Log()) {
    EXPECT_THAT(line, Not(HasSubstr("AABBCCDDEEFF"))) << line;
    EXPECT_THAT(line, Not(HasSubstr("secret-value"))) << line;
  }
}

// The fourth field sizes a text buffer: a system function fills a long one, and the guard
// page stands at its end.
TEST_F(CallKeys, TextBuffersOfAnotherSize) {
  // Far beyond the default buffer of 1024 and well within the 32768 asked for, so the case passes
  // only if the size field took effect.
  const std::string longValue(20000, 'v');
  ASSERT_TRUE(SetEnvironmentVariableA("ZELK_LONG_VALUE", longValue.c_str()));
  // 4095 characters and a terminator fill a buffer of 4096 exactly, so this value is the longest
  // that fits there.
  session.SetProperty("LONGIN", std::string(4095, 'i').c_str());
  // The type text goes into the Arg1 entry, so a size can follow it after a comma. Arg2 tells the
  // system function how much room it has and must not exceed that size, or the function could
  // write past the buffer.
  auto environment = [](const char* type) {
    return Kernel(std::string("Func=GetEnvironmentVariableA\r\nReturn=[ENVLEN], NUMBER\r\n"
                              "Arg0=in, \"ZELK_LONG_VALUE\", STRING\r\nArg1=out, [ENVVAL], ") +
                  type + "\r\nArg2=in, 32768, NUMBER\r\n");
  };
  // The limits are tried from both sides. FillText with 4096 writes up to the last byte and reads
  // back as 4095 characters, the last place being needed for the terminator; with 4097 the extra
  // byte hits the guard page and nothing is written back. Wide sizes count units, not bytes: 8
  // units give 7 letters and a ninth faults. Sizes of 1 and 1048577 lie outside the accepted
  // range, and NUMBER takes no size at all.
  RunTable({
      {"32768 characters hold the value",
       environment("STRING, 32768"),
       0,
       {{"ENVLEN", "20000"}, {"ENVVAL", longValue.c_str()}},
       nullptr},
      {"a property of 4095 in a buffer of 4096",
       Arith("Func=Echo\r\nArg0=in, [LONGIN], STRING,4096\r\n"),
       0,
       {},
       nullptr},
      {"the default 1024 refuses it",
       Arith("Func=Echo\r\nArg0=in, [LONGIN], STRING\r\n"),
       kFailed,
       {},
       "Failed to retrieve value of the property 'LONGIN' from the MSI package."},
      {"4096 characters filled, no terminator",
       Text("Func=FillText\r\nArg0=out, [FILLED], STRING, 4096\r\nArg1=in, 4096, NUMBER\r\n"),
       0,
       {{"FILLED", std::string(4095, 'x').c_str()}},
       nullptr},
      {"one more faults at the guard page",
       Text("Func=FillText\r\nArg0=out, [FILLED2], STRING, 4096\r\nArg1=in, 4097, NUMBER\r\n"),
       kFailed,
       {{"FILLED2", ""}},
       "The DLL being called encountered a problem. "},
      {"wide, 8 units filled",
       Wide("Func=WideFill\r\nArg0=out, [WFILLED], WSTRING, 8\r\nArg1=in, 8, NUMBER\r\n"),
       0,
       {{"WFILLED", "WWWWWWW"}},
       nullptr},
      {"wide, a ninth faults",
       Wide("Func=WideFill\r\nArg0=out, [WFILLED2], WSTRING, 8\r\nArg1=in, 9, NUMBER\r\n"),
       kFailed,
       {{"WFILLED2", ""}},
       "The DLL being called encountered a problem. "},
      {"too small a size",
       Arith("Func=Echo\r\nArg0=in, \"x\", STRING, 1\r\n"),
       kFailed,
       {},
       "Unrecogonizable token '1' in DLL_.ini file."},
      {"too large a size",
       Arith("Func=Echo\r\nArg0=in, \"x\", WSTRING, 1048577\r\n"),
       kFailed,
       {},
       "Unrecogonizable token '1048577' in DLL_.ini file."},
      {"a size on a number",
       Arith("Func=Echo\r\nArg0=in, 5, NUMBER, 16\r\n"),
       kFailed,
       {},
       "Unrecognizable data type 'NUMBER,'."},
  });
  EXPECT_THAT(Log(), Contains(HasSubstr("DLL1: Arg1: out STRING, 32768 \"\" from [ENVVAL]")));
  // The variable belongs to the whole process, so it is removed here and no later test finds it.
  SetEnvironmentVariableA("ZELK_LONG_VALUE", nullptr);
}

// LastError: the thread's last error after the call goes to the property as unsigned
// decimal, also when the action then fails; a failing result logs it with the system's text.
TEST_F(CallKeys, LastErrorKey) {
  // LE3 has the top bit set: 0xC0000005 comes back as 3221225477, where a Return of type NUMBER
  // would give a negative number. LE4 runs after a case that set that error, so a value left over
  // from an earlier call would show instead of 0. Success=any is used where only the last error
  // matters and the result should not decide. A name without brackets is refused before the call,
  // and after a fault the property is not written.
  RunTable({
      {"a failing BOOL call",
       Data("LastError=[LE1]\r\nFunc=FailWithError\r\nArg0=in, 2, NUMBER\r\n"),
       kFailed,
       {{"LE1", "2"}},
       nullptr},
      {"a succeeding one that set it",
       Data("LastError=[LE2]\r\nFunc=SucceedWithError\r\nArg0=in, 183, NUMBER\r\n"),
       0,
       {{"LE2", "183"}},
       nullptr},
      {"all 32 bits, unsigned",
       Data("LastError=[LE3]\r\nFunc=SucceedWithError\r\nArg0=in, 0xC0000005, NUMBER\r\n"),
       0,
       {{"LE3", "3221225477"}},
       nullptr},
      {"a function that sets none gives 0",
       Data("LastError=[LE4]\r\nFunc=LeaveError\r\nSuccess=any\r\n"),
       0,
       {{"LE4", "0"}},
       nullptr},
      {"a system function's own",
       Kernel("LastError=[LE5]\r\nFunc=GetFileAttributesA\r\nSuccess=any\r\n"
              "Arg0=in, \"C:\\zelk-no-such-folder\\f.txt\", STRING\r\n"),
       0,
       {{"LE5", "3"}},
       nullptr},
      {"an empty entry asks for nothing",
       Data("LastError=\r\nFunc=SucceedWithError\r\nArg0=in, 5, NUMBER\r\n"),
       0,
       {},
       nullptr},
      {"not a property: nothing is called",
       Data("LastError=LE6\r\nFunc=FailWithError\r\nArg0=in, 2, NUMBER\r\n"),
       kFailed,
       {{"LE6", ""}},
       "Unrecogonizable token 'LE6' in DLL_.ini file."},
      {"a fault writes nothing back",
       Data("LastError=[LE7]\r\nFunc=GuidOverrun\r\nArg0=out, [G7], GUID\r\n"),
       kFailed,
       {{"LE7", ""}},
       "The DLL being called encountered a problem. "},
  });
}

TEST_F(CallKeys, AFailingResultLogsTheLastErrorWithTheSystemsText) {
  // Reads the log anew at each call and returns copies, so it reflects what has been logged since
  // the last clear.
  auto lastErrorLines = [&] {
    std::vector<std::string> lines;
    for (const std::string& line : Log())
      if (line.find("GetLastError") != std::string::npos) lines.push_back(line);
    return lines;
  };
  // Success=zero with SucceedWithError fails an action whose function reported success, which
  // shows that the line depends on the verdict of the rule and not on the function's own view of
  // its result.
  const struct {
    const char* name;
    std::string staged;
    UINT result;
    const char* line;                // nullptr: no such line
    std::vector<const char*> texts;  // one of them follows the line (Wine and Windows word it otherwise)
  } cases[] = {
      {"without the key",
       Data("Func=FailWithError\r\nArg0=in, 2, NUMBER\r\n"),
       kFailed,
       "DLL1: GetLastError 2 (0x00000002): ",
       {"File not found", "The system cannot find the file specified"}},
      {"with the key",
       Data("LastError=[LEK]\r\nFunc=FailWithError\r\nArg0=in, 5, NUMBER\r\n"),
       kFailed,
       "DLL1: GetLastError 5 (0x00000005): ",
       {"Access denied", "Access is denied"}},
      {"a last error of 0 is said too",
       Data("Func=LeaveError\r\n"),
       kFailed,
       "DLL1: GetLastError 0 (0x00000000): ",
       {""}},
      {"Success=zero keeps its code line",
       Data("Success=zero\r\nFunc=SucceedWithError\r\nArg0=in, 87, NUMBER\r\n"),
       kFailed,
       "DLL1: GetLastError 87 (0x00000057): ",
       {""}},
      {"a result that lets the action succeed logs none",
       Data("Func=SucceedWithError\r\nArg0=in, 2, NUMBER\r\n"),
       0,
       nullptr,
       {}},
  };
  for (const auto& c : cases) {
    // Needed for the exact match below: with the lines of the case before still there, more than
    // one would be found.
    installer.infoMessages.clear();
    EXPECT_THAT(Run(c.staged), Eq(c.result)) << c.name;
    if (!c.line) {
      EXPECT_THAT(lastErrorLines(), IsEmpty()) << c.name;
      continue;
    }
    // Exactly one such line, and an ASSERT because the next statement takes element 0, which must
    // exist.
    ASSERT_THAT(lastErrorLines(), ElementsAre(StartsWith(c.line))) << c.name;
    const std::string line = lastErrorLines()[0];
    bool worded = false;
    for (const char* text : c.texts) worded = worded || line.find(text) != std::string::npos;
    EXPECT_TRUE(worded) << c.name << ": " << line;
    // Equal length would mean that the line ends at the colon with nothing said about the code.
    EXPECT_GT(line.size(), std::strlen(c.line)) << c.name << ": the system's text (or that it has none) follows";
    // It comes right before the result line, which stays as it was.
    const std::vector<std::string> log = Log();
    // The search runs over the one copy taken above. Log() returns a new vector at each call, so a
    // begin and an end from two calls would not belong together.
    auto at = std::find(log.begin(), log.end(), line);
    // Must hold before at + 1 is read: the last error line may not be the last line of the log.
    ASSERT_NE(at + 1, log.end());
    EXPECT_THAT(*(at + 1), StartsWith("DLL1: result 1603: ")) << c.name;
  }
  // The log now holds only the last case, the one whose action succeeds.
  EXPECT_THAT(Log(), Not(Contains(HasSubstr("GetLastError"))));
  installer.infoMessages.clear();
  // Two different numbers are in play: the result line must quote the function's return value, 1,
  // and not the last error, 87, which has its own line.
  ASSERT_THAT(Run(Data("Success=zero\r\nFunc=SucceedWithError\r\nArg0=in, 87, NUMBER\r\n")), Eq(kFailed));
  EXPECT_THAT(Log(),
              Contains(StartsWith("DLL1: result 1603: Success=zero, but the function returned 1 (0x00000001): ")));
}

// A last error bound for a hidden property reaches the log neither as a number nor as text.
TEST_F(CallKeys, AHiddenLastErrorPropertyKeepsItOutOfTheLog) {
  // The key must be present for this to work: the log learns that the last error is confidential
  // from the property it is bound to.
  session.SetProperty("MsiHiddenProperties", "LEHIDDEN");
  ASSERT_THAT(Run(Data("LastError=[LEHIDDEN]\r\nFunc=FailWithError\r\nArg0=in, 5, NUMBER\r\n")), Eq(kFailed));
  // Hiding affects the log only; the property still gets its value.
  EXPECT_THAT(session.Property("LEHIDDEN"), Eq("5"));
  EXPECT_THAT(Log(), Contains("DLL1: GetLastError **********"));
  for (const std::string& line : Log()) {
    // Searches for the number together with its label, because a bare 5 may rightly occur
    // elsewhere: the argument is the literal 5 and comes from no hidden property.
    EXPECT_THAT(line, Not(HasSubstr("GetLastError 5"))) << line;
    EXPECT_THAT(line, Not(AnyOf(HasSubstr("Access denied"), HasSubstr("Access is denied")))) << line;
  }
}

}  // namespace
