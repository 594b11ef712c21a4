// "WSTRING" arguments and results: buffers of 1024 UTF-16 units, read and written through the
// installer's wide property forms, so that texts outside the ANSI code page arrive whole.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/CalleeFault.h"
#include "call/Argument.h"
#include "call/CallSession.h"
#include "call/FunctionCall.h"
#include "call/RecordingInstaller.h"
#include "invoke/Invoke.h"
#include "support/FakeInvokePlatform.h"

namespace {

// The tests drive wide-text arguments and results through the three stages of a call: building an
// argument from its entry text, leaving text in its buffer as a called function would, and writing
// that back to a property. Texts are seeded and checked through the session's wide calls, while a
// RecordingInstaller placed around the stage under test shows which properties that stage touched.
// The result tests at the end add a fake platform, so a returned address passes through Invoke
// first and WriteBack second.
constexpr unsigned kIn = kDirectionIn;
constexpr unsigned kOut = kDirectionOut;
constexpr unsigned kInOut = kDirectionIn | kDirectionOut;

// Greek, German and Japanese: no ANSI code page holds them all.
const std::wstring kMixed =
    L"Gr\x00FC\x00DF"
    L"e \x03A9\x03BC\x03AD\x03B3\x03B1 \x65E5\x672C";

class WideString : public CallSessionTest {
 protected:
  // ASSERT_EQ leaves this helper and not the calling test, so after a failed set the test still
  // runs on and reports its own mismatches too.
  void SetWide(const wchar_t* name, const std::wstring& value) {
    ASSERT_EQ(MsiSetPropertyW(Handle(), name, value.c_str()), 0u);
  }
  std::wstring Wide(const wchar_t* name) {
    // The buffer is larger than the 1024 units of an argument, so a text that was not cut would
    // show up as too long instead of failing the read.
    std::vector<wchar_t> value(4096);
    DWORD size = static_cast<DWORD>(value.size());
    EXPECT_EQ(MsiGetPropertyW(Handle(), name, value.data(), &size), 0u);
    // On success the installer has replaced the capacity in size with the length without the
    // terminator, so the string is built from exactly the units stored.
    return std::wstring(value.data(), size);
  }
};

// The word is the address of the argument's buffer. The text is copied up to its first terminator,
// so the argument must still be alive here.
std::wstring WideAt(ArgWord word) { return reinterpret_cast<const wchar_t*>(word); }

// Anything not in brackets is a literal that loses its first and last character without a check
// that they are quotes: MsiHandle gives siHandl, and ab gives nothing. An unset property reads as
// empty and is no failure.
TEST_F(WideString, InValueComesFromTheWidePropertyOrALiteral) {
  SetWide(L"WIDE", kMixed);
  const struct {
    const char* valueText;
    unsigned direction;
    std::wstring pushed;
  } cases[] = {
      {"[WIDE]", kIn, kMixed},
      {"[WIDE]", kInOut, kMixed},
      {"[WIDE]", kOut, L""},  // out does not read
      {"[GREETING]", kIn, L"Hello World"},
      {"[NOT_SET]", kIn, L""},
      {"\"Hello World\"", kIn, L"Hello World"},
      {"'x'", kIn, L"x"},
      {"MsiHandle", kIn, L"siHandl"},
      {"ab", kIn, L""},
      {"a", kIn, L""},
      {"", kIn, L""},
  };
  for (const auto& c : cases) {
    // A new recorder for each case starts with empty lists, and it must exist before the argument
    // because the property is read during construction.
    RecordingInstaller installer;
    CWideStringArgument argument(c.valueText, c.direction, Handle());
    EXPECT_EQ(WideAt(argument.ValueWord()), c.pushed) << c.valueText << " direction " << c.direction;
    // Properties are read through the wide form only, and only for the in bit.
    std::vector<std::string> expectedReads;
    // The expected name is the text without its brackets: [WIDE] has 6 characters, so 4 are taken
    // from index 1, giving W:WIDE.
    if ((c.direction & kIn) && c.valueText[0] == '[')
      expectedReads.push_back("W:" + std::string(c.valueText + 1, std::strlen(c.valueText) - 2));
    // Comparing the whole list also rules out a read through the ANSI form, which would be
    // recorded without the W: mark.
    EXPECT_EQ(installer.reads, expectedReads) << c.valueText;
  }
}

// The description file's text is in the ANSI code page: its characters become their units.
TEST_F(WideString, ALiteralIsConvertedFromTheAnsiCodePage) {
  // Under another ANSI code page the same bytes stand for other characters, so the comparison
  // would fail without a fault in the conversion.
  if (GetACP() != 1252) GTEST_SKIP() << "the expected units are those of code page 1252";
  // The byte 80 is the telling one: code page 1252 maps it to U+20AC, whereas merely widening
  // bytes would give U+0080. E9 has the same value either way.
  CWideStringArgument argument("\"caf\xE9 \x80\"", kIn, Handle());
  EXPECT_EQ(WideAt(argument.ValueWord()), L"caf\x00E9 \x20AC");
}

// The terminator takes one of the 1024 units, so 1023 is the longest text that fits. A longer
// property is a failure and is not cut, unlike a returned text.
TEST_F(WideString, APropertyOf1023UnitsFitsAndOf1024Fails) {
  SetWide(L"FITS", std::wstring(1023, L'\x03A9'));
  SetWide(L"TOOLONG", std::wstring(1024, L'\x03A9'));
  CWideStringArgument fits("[FITS]", kIn, Handle());
  EXPECT_EQ(WideAt(fits.ValueWord()), std::wstring(1023, L'\x03A9'));
  for (unsigned direction : {kIn, kInOut}) {
    // The read happens in the constructor, so building the argument is enough to raise the
    // failure. Its text is the bare property name, without brackets.
    CZelkException failure = RaisedFailure([&] { CWideStringArgument("[TOOLONG]", direction, Handle()); });
    EXPECT_EQ(failure.kind, FAIL_PROPERTY_GET);
    EXPECT_STREQ(failure.text.c_str(), "TOOLONG");
  }
}

TEST_F(WideString, OutWritesWhatTheFunctionLeftThroughTheWideForm) {
  SetWide(L"INOUT", L"start");
  CWideStringArgument out("[OUT]", kOut, Handle());
  CWideStringArgument inout("[INOUT]", kInOut, Handle());
  wcscpy(reinterpret_cast<wchar_t*>(out.ValueWord()), kMixed.c_str());
  // Appending works because the inout buffer already holds the property's text, so the result also
  // proves that start was read in.
  wcscat(reinterpret_cast<wchar_t*>(inout.ValueWord()), L"\x00B7\x03A9");
  // The recorder comes after both arguments are built, and its write list shows that nothing is
  // written until WriteBack and that each call writes one property.
  RecordingInstaller installer;
  out.WriteBack();
  inout.WriteBack();
  EXPECT_EQ(installer.writes, (std::vector<std::string>{"W:OUT", "W:INOUT"}));
  EXPECT_EQ(Wide(L"OUT"), kMixed);
  EXPECT_EQ(Wide(L"INOUT"), L"start\x00B7\x03A9");
}

TEST_F(WideString, AFullBufferWithoutTerminatorWritesBackItsFirst1023Units) {
  CWideStringArgument argument("[FULL]", kOut, Handle());
  wchar_t* buffer = reinterpret_cast<wchar_t*>(argument.ValueWord());
  // This fills the buffer to its last unit, leaving no terminator. The write-back must therefore
  // stop by itself: 1024 units in, 1023 out.
  for (std::size_t i = 0; i < 1024; ++i) buffer[i] = L'W';
  argument.WriteBack();
  EXPECT_EQ(Wide(L"FULL"), std::wstring(1023, L'W'));
}

TEST_F(WideString, InOnlyWritesNothingAndOutNeedsAProperty) {
  RecordingInstaller installer;
  CWideStringArgument in("[GREETING]", kIn, Handle());
  in.WriteBack();
  EXPECT_TRUE(installer.writes.empty());
  // A quoted text, a plain number and a bracket that is never closed all fail to name a property.
  // The failure carries the whole value text, as there is no name to report.
  for (const char* valueText : {"\"text\"", "5", "[P"}) {
    CZelkException failure = RaisedFailure([&] { CWideStringArgument(valueText, kOut, Handle()); });
    EXPECT_EQ(failure.kind, FAIL_OUT_NOT_PROPERTY) << valueText;
    EXPECT_STREQ(failure.text.c_str(), valueText);
  }
}

TEST_F(WideString, ARefusedWriteNamesTheProperty) {
  CWideStringArgument argument("[REFUSED]", kOut, Handle());
  RecordingInstaller installer;
  // Refusals are looked up by the plain name, so the key has no W: mark even though the write
  // arrives through the wide form.
  installer.refusals["REFUSED"] = ERROR_FUNCTION_FAILED;
  CZelkException failure = RaisedFailure([&] { argument.WriteBack(); });
  EXPECT_EQ(failure.kind, FAIL_PROPERTY_SET);
  EXPECT_STREQ(failure.text.c_str(), "REFUSED");
}

// The descriptor knows the type in Return and argument entries.
TEST_F(WideString, TheDescriptorBuildsWideArguments) {
  SetWide(L"WIDE", kMixed);
  CFunctionCall call(Handle());
  call.SetReturn("[R], WSTRING");
  EXPECT_EQ(call.ReturnType(), TYPE_WSTRING);
  call.AddArgument("in, [WIDE], WSTRING");
  call.AddArgument("out, [OUT], WSTRING");
  // The checks below index the words, so a wrong count has to end the test here.
  ASSERT_EQ(call.ArgumentWords().size(), 2u);
  EXPECT_EQ(WideAt(call.ArgumentWords()[0]), kMixed);
  EXPECT_EQ(WideAt(call.ArgumentWords()[1]), L"");
  // Type names must match exactly: neither lower case nor an extra trailing character is accepted.
  for (const char* entry : {"in, [WIDE], wstring", "in, [WIDE], WSTRING_"}) {
    CZelkException failure = RaisedFailure([&] { call.AddArgument(entry); });
    EXPECT_EQ(failure.kind, FAIL_UNKNOWN_TYPE) << entry;
  }
}

// A returned address is read (under the fault guard) before the module goes, as units.
class WideResult : public WideString {
 protected:
  WideResult() : call_(Handle()) {
    platform_.loadable["C:\\callee.dll"] = kModule;
    platform_.exports[{kModule, "Callee"}] = kEntry;
    call_.modulePath = "C:\\callee.dll";
    call_.functionName = "Callee";
    call_.SetReturn("[R], WSTRING");
  }
  int CallReturning(ArgWord result) {
    platform_.outcome = {result, true};
    return InvokeCall(call_);
  }

  ModuleHandle const kModule = reinterpret_cast<ModuleHandle>(0x10000000);
  EntryAddress const kEntry = reinterpret_cast<EntryAddress>(0x10001000);
  // Declared before call_, so the platform is in place when the call is built and outlives it.
  FakeInvokePlatform platform_;
  CFunctionCall call_;
};

TEST_F(WideResult, IsTheCopiedTextCutTo1023Units) {
  platform_.wideTexts[0x10002000] = kMixed;
  // 5000 units are far beyond the buffer, and the result is cut to 1023 without a failure.
  platform_.wideTexts[0x10003000] = std::wstring(5000, L'\x03A9');
  EXPECT_EQ(CallReturning(0x10002000), 0);
  call_.WriteBack();
  EXPECT_EQ(Wide(L"R"), kMixed);
  CallReturning(0x10003000);
  call_.WriteBack();
  EXPECT_EQ(Wide(L"R"), std::wstring(1023, L'\x03A9'));
}

// A zero result means no text and clears the old value, while a nonzero address that cannot be
// read raises a fault and leaves the property alone.
TEST_F(WideResult, ZeroEmptiesThePropertyAndAnUnreadableAddressIsACalleeFault) {
  SetWide(L"R", L"before the call");
  EXPECT_EQ(CallReturning(0), 1);
  call_.WriteBack();
  EXPECT_EQ(Wide(L"R"), L"");

  // The first half left R empty, so it is filled again; otherwise an unwanted clearing could not
  // be told from no write.
  SetWide(L"R", L"before the call");
  CallReturning(0x00000010);  // no text there
  try {
    call_.WriteBack();
    // Without this line the test would pass silently if WriteBack returned normally.
    ADD_FAILURE() << "no fault was raised";
  } catch (const CalleeFault& fault) {
    EXPECT_EQ(fault.code, static_cast<std::uint32_t>(EXCEPTION_ACCESS_VIOLATION));
  }
  EXPECT_EQ(Wide(L"R"), L"before the call");
}

}  // namespace
