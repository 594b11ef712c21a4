// The fourth field of a STRING or WSTRING entry: the size of the text buffer, in characters
// (UTF-16 units for WSTRING), with the same guard page and terminator rules as the default
// 1024.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "call/Argument.h"
#include "call/CallSession.h"
#include "call/FunctionCall.h"
#include "support/FakeInvokePlatform.h"

namespace {

constexpr unsigned kIn = kDirectionIn;
constexpr unsigned kOut = kDirectionOut;
constexpr unsigned kInOut = kDirectionIn | kDirectionOut;

class BufferUnits : public CallSessionTest {
 protected:
  void SetWide(const wchar_t* name, const std::wstring& value) {
    ASSERT_EQ(MsiSetPropertyW(Handle(), name, value.c_str()), 0u);
  }
  std::wstring Wide(const char* name) {
    std::vector<wchar_t> value(1 << 21);
    DWORD size = static_cast<DWORD>(value.size());
    std::wstring wideName(name, name + std::strlen(name));
    EXPECT_EQ(MsiGetPropertyW(Handle(), wideName.c_str(), value.data(), &size), 0u);
    return std::wstring(value.data(), size);
  }
};

bool Inaccessible(const void* address) {
  MEMORY_BASIC_INFORMATION info = {};
  if (VirtualQuery(address, &info, sizeof info) == 0) return true;
  return info.State != MEM_COMMIT || (info.Protect & PAGE_NOACCESS) != 0;
}

const std::size_t kSizes[] = {2, 1023, 1025, 4096, 32768, 1048576};

// A property read may be up to units - 1 long; one more fails the read as it always has.
TEST_F(BufferUnits, PropertyReadsUpToOneLessThanTheSize) {
  for (std::size_t units : kSizes) {
    SetProperty("FITS", std::string(units - 1, 'p'));
    SetProperty("TOOLONG", std::string(units, 'p'));
    for (unsigned direction : {kIn, kInOut}) {
      CStringArgument fits("[FITS]", direction, Handle(), units);
      EXPECT_EQ(TextAt(fits.ValueWord()), std::string(units - 1, 'p')) << units;
      CZelkException failure = RaisedFailure([&] { CStringArgument("[TOOLONG]", direction, Handle(), units); });
      EXPECT_EQ(failure.kind, FAIL_PROPERTY_GET) << units;
      EXPECT_STREQ(failure.text.c_str(), "TOOLONG");
    }
    SetWide(L"WFITS", std::wstring(units - 1, L'\x03A9'));
    SetWide(L"WTOOLONG", std::wstring(units, L'\x03A9'));
    CWideStringArgument wideFits("[WFITS]", kIn, Handle(), units);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(wideFits.ValueWord())), std::wstring(units - 1, L'\x03A9'))
        << units;
    CZelkException failure = RaisedFailure([&] { CWideStringArgument("[WTOOLONG]", kIn, Handle(), units); });
    EXPECT_EQ(failure.kind, FAIL_PROPERTY_GET) << units;
  }
}

// The buffer's last unit is followed by a page that cannot be touched, whatever its size.
TEST_F(BufferUnits, TheBufferEndsAtTheGuardPage) {
  for (std::size_t units : kSizes) {
    CStringArgument text("[T]", kOut, Handle(), units);
    const char* begin = reinterpret_cast<const char*>(text.ValueWord());
    EXPECT_FALSE(Inaccessible(begin + units - 1)) << units;
    EXPECT_TRUE(Inaccessible(begin + units)) << units;
    CWideStringArgument wide("[W]", kOut, Handle(), units);
    const wchar_t* wideBegin = reinterpret_cast<const wchar_t*>(wide.ValueWord());
    EXPECT_FALSE(Inaccessible(wideBegin + units - 1)) << units;
    EXPECT_TRUE(Inaccessible(wideBegin + units)) << units;
  }
}

// A buffer filled to its end without a terminator gives its first units - 1; a literal is
// cut to the buffer.
TEST_F(BufferUnits, AFullBufferWritesBackOneLessAndALiteralIsCut) {
  for (std::size_t units : kSizes) {
    CStringArgument text("[FULL]", kOut, Handle(), units);
    std::memset(reinterpret_cast<char*>(text.ValueWord()), 'x', units);
    text.WriteBack();
    EXPECT_EQ(Property("FULL"), std::string(units - 1, 'x')) << units;
    CWideStringArgument wide("[WFULL]", kOut, Handle(), units);
    wchar_t* units16 = reinterpret_cast<wchar_t*>(wide.ValueWord());
    for (std::size_t i = 0; i < units; ++i) units16[i] = L'W';
    wide.WriteBack();
    EXPECT_EQ(Wide("WFULL"), std::wstring(units - 1, L'W')) << units;
  }
  CStringArgument cut("\"abcdef\"", kIn, Handle(), 4);
  EXPECT_EQ(TextAt(cut.ValueWord()), "abc");
  CWideStringArgument wideCut("\"abcdef\"", kIn, Handle(), 2);
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(wideCut.ValueWord())), L"a");
}

// The descriptor reads the field: without it 1024 as ever; a bad one fails naming it before
// any property is read.
TEST_F(BufferUnits, TheDescriptorTakesTheFieldOnTextTypesOnly) {
  SetProperty("LONG", std::string(5000, 'L'));
  {
    CFunctionCall call(Handle());
    call.AddArgument("in, [LONG], STRING, 5001");
    call.AddArgument("in, [LONG], STRING,5001");
    call.AddArgument("in, [LONG], WSTRING, 5001");
    ASSERT_EQ(call.ArgumentWords().size(), 3u);
    EXPECT_EQ(TextAt(call.ArgumentWords()[0]).size(), 5000u);
    EXPECT_EQ(TextAt(call.ArgumentWords()[1]).size(), 5000u);
    EXPECT_EQ(std::wcslen(reinterpret_cast<const wchar_t*>(call.ArgumentWords()[2])), 5000u);
    // The old entry keeps its 1024 characters: the long property does not fit.
    CZelkException failure = RaisedFailure([&] { call.AddArgument("in, [LONG], STRING"); });
    EXPECT_EQ(failure.kind, FAIL_PROPERTY_GET);
    failure = RaisedFailure([&] { call.AddArgument("in, [LONG], STRING 5001"); });
    EXPECT_EQ(failure.kind, FAIL_PROPERTY_GET) << "a blank is no field separator";
  }
  const struct {
    const char* entry;
    int kind;
    const char* named;
  } refused[] = {
      {"in, [LONG], STRING, 1", FAIL_UNKNOWN_TOKEN, "1"},
      {"in, [LONG], STRING, 1048577", FAIL_UNKNOWN_TOKEN, "1048577"},
      {"in, [LONG], WSTRING, 0x1000", FAIL_UNKNOWN_TOKEN, "0x1000"},
      {"in, [LONG], STRING, -4096", FAIL_UNKNOWN_TOKEN, "-4096"},
      {"in, [LONG], STRING,", FAIL_UNKNOWN_TOKEN, ""},
      // Other types take no fourth field: the word names no type, as it never did.
      {"in, 5, NUMBER, 4096", FAIL_UNKNOWN_TYPE, "NUMBER,"},
      {"out, [C], POINTER,8", FAIL_UNKNOWN_TYPE, "POINTER,8"},
      {"in, [LONG], BOGUS, 4096", FAIL_UNKNOWN_TYPE, "BOGUS,"},
      {"bad, [LONG], STRING, 4096", FAIL_UNKNOWN_TOKEN, "bad"},
  };
  for (const auto& c : refused) {
    CFunctionCall call(Handle());
    CZelkException failure = RaisedFailure([&] { call.AddArgument(c.entry); });
    EXPECT_EQ(failure.kind, c.kind) << c.entry;
    EXPECT_STREQ(failure.text.c_str(), c.named) << c.entry;
    EXPECT_TRUE(call.ArgumentWords().empty()) << c.entry;
  }
}

}  // namespace
