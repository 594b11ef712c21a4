// "STRUCT" arguments: a structure of a layout section in a guarded block, filled from
// literals and properties by direction, written back field by field, and every broken
// layout or value refused before anything is called.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/ActionLog.h"
#include "base/CalleeFault.h"
#include "call/CallSession.h"
#include "call/FunctionCall.h"
#include "call/RecordingInstaller.h"
#include "call/StructArgument.h"
#include "ini/IniFile.h"
#include "support/ForwardingInstaller.h"

namespace {

// Builds structures from layout sections given as text and reads the raw block through C structs
// of the same layout, to see what a called function would get and leave. Describe loads the
// section, SetProperty supplies the values of bracketed fields, and the constructor of
// CStructArgument fills the block, whose address ValueWord gives. For the way back the tests keep
// one order: they write into the block as a callee would, CopyPointedTexts fetches the texts
// behind pointers through a reader, and WriteBack sets the properties. Refusals are caught with
// RaisedFailure and compared by kind and message.
constexpr unsigned kIn = kDirectionIn;
constexpr unsigned kOut = kDirectionOut;
constexpr unsigned kInOut = kDirectionIn | kDirectionOut;

// Every field type, as a C compiler lays it out at this program's width.
struct Everything {
  // Described as size32, which takes no value: the argument puts in the size of the structure
  // itself, 96 bytes at 32 bits and 112 at 64.
  std::uint32_t size;
  std::int8_t i8;
  std::uint8_t u8;
  std::int16_t i16;
  std::uint16_t u16;
  std::int32_t i32;
  std::uint32_t u32;
  // u32 ends at offset 20, so this field is padded to 24, at both widths.
  std::int64_t i64;
  std::uint64_t u64;
  // From here on the offsets part by width: ptr is at 40 either way, but guid follows at 44 at 32
  // bits and at 48 at 64.
  void* ptr;
  GUID guid;
  char text[6];
  wchar_t wide[4];
  // Three bytes leave an odd end, 77 at 32 bits and 81 at 64, so str has to be padded to 80 or 88.
  std::uint8_t bytes[3];
  const char* str;
  const wchar_t* wstr;
  // Its entry, Field16, has a type and no value, so it must stay zero in a filled block and takes
  // no part in the write-back.
  std::uint32_t untouched;
};

// Numbers, the GUID and the hex bytes stand bare, while texts stand between delimiters, so the
// comma in 'a, b.' belongs to the text. That text is 5 characters, which with the terminator fills
// char[6] exactly. 0aff gives two of the three bytes of Field13 and leaves the last at zero.
const char kEverythingLiterals[] =
    "[Everything]\r\n"
    "Field0=size32\r\n"
    "Field1=i8, -2\r\n"
    "Field2=u8, 0xFE\r\n"
    "Field3=i16, -300\r\n"
    "Field4=u16, 65000\r\n"
    "Field5=i32, -70000\r\n"
    "Field6=u32, 4000000000\r\n"
    "Field7=i64, -5000000000\r\n"
    "Field8=u64, 18446744073709551615\r\n"
    "Field9=ptr, -2147483646\r\n"
    "Field10=guid, {00112233-4455-6677-8899-aabbccddeeff}\r\n"
    "Field11=char[6], 'a, b.'\r\n"
    "Field12=wchar[4], \"xyz\"\r\n"
    "Field13=bytes[3], 0aff\r\n"
    "Field14=str, 'open'\r\n"
    "Field15=wstr, \"Zelk\"\r\n"
    "Field16=u32\r\n";

// The same layout with a property for each of Field1 to Field15. Field0 and Field16 name none,
// which is why a write-back of this section sets 15 properties.
const char kEverythingProperties[] =
    "[Everything]\r\n"
    "Field0=size32\r\n"
    "Field1=i8, [P_I8]\r\n"
    "Field2=u8, [P_U8]\r\n"
    "Field3=i16, [P_I16]\r\n"
    "Field4=u16, [P_U16]\r\n"
    "Field5=i32, [P_I32]\r\n"
    "Field6=u32, [P_U32]\r\n"
    "Field7=i64, [P_I64]\r\n"
    "Field8=u64, [P_U64]\r\n"
    "Field9=ptr, [P_PTR]\r\n"
    "Field10=guid, [P_GUID]\r\n"
    "Field11=char[6], [P_TEXT]\r\n"
    "Field12=wchar[4], [P_WIDE]\r\n"
    "Field13=bytes[3], [P_BYTES]\r\n"
    "Field14=str, [P_STR]\r\n"
    "Field15=wstr, [P_WSTR]\r\n"
    "Field16=u32\r\n";

// The GUID of the literals as the structure holds it: the first three groups are numbers, the last
// two are taken byte by byte.
const GUID kKnown = {0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};

class StructArgument : public CallSessionTest {
 protected:
  // Replaces the description and the layouts built from it. The earlier DescriptionLayouts is
  // destroyed here, so a pointer taken from layouts_.get() before this call must not be followed
  // after it.
  void Describe(const std::string& text) {
    ini_.LoadBytes(text);
    layouts_ = std::make_unique<DescriptionLayouts>(ini_);
  }
  // Gives the values of kEverythingLiterals through properties, so that both descriptions can be
  // held to the same expectations. Texts stand here without delimiters, since those belong to the
  // literal form. P_PTR is the one value written as a different number, 0x80000002 in place of
  // -2147483646.
  void SetEverythingProperties() {
    SetProperty("P_I8", "-2");
    SetProperty("P_U8", "0xFE");
    SetProperty("P_I16", "-300");
    SetProperty("P_U16", "65000");
    SetProperty("P_I32", "-70000");
    SetProperty("P_U32", "4000000000");
    SetProperty("P_I64", "-5000000000");
    SetProperty("P_U64", "18446744073709551615");
    SetProperty("P_PTR", "0x80000002");
    SetProperty("P_GUID", "{00112233-4455-6677-8899-aabbccddeeff}");
    SetProperty("P_TEXT", "a, b.");
    SetProperty("P_WIDE", "xyz");
    SetProperty("P_BYTES", "0aff");
    SetProperty("P_STR", "open");
    SetProperty("P_WSTR", "Zelk");
  }
  // Shared check for blocks filled from literals or from properties. It reads the fields at the
  // compiler's offsets, so a field laid out in the wrong place shows up as a wrong value. Its
  // numbers, those of kEverythingLiterals and those of SetEverythingProperties must be changed
  // together.
  static void ExpectEverythingFilled(const Everything& s) {
    EXPECT_EQ(s.size, sizeof(Everything));
    EXPECT_EQ(s.i8, -2);
    EXPECT_EQ(s.u8, 0xFE);
    EXPECT_EQ(s.i16, -300);
    EXPECT_EQ(s.u16, 65000);
    EXPECT_EQ(s.i32, -70000);
    EXPECT_EQ(s.u32, 4000000000u);
    EXPECT_EQ(s.i64, -5000000000LL);
    EXPECT_EQ(s.u64, UINT64_MAX);
    // -2147483646 and 0x80000002 are one word at 32 bits; at 64 bits they differ.
    EXPECT_EQ(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(s.ptr)), 0x80000002u);
    EXPECT_EQ(std::memcmp(&s.guid, &kKnown, sizeof(GUID)), 0);
    EXPECT_STREQ(s.text, "a, b.");
    EXPECT_STREQ(s.wide, L"xyz");
    EXPECT_EQ(s.bytes[0], 0x0A);
    EXPECT_EQ(s.bytes[1], 0xFF);
    EXPECT_EQ(s.bytes[2], 0x00);
    EXPECT_STREQ(s.str, "open");
    EXPECT_STREQ(s.wstr, L"Zelk");
    EXPECT_EQ(s.untouched, 0u);
  }

  CIniFile ini_;
  // Null until the first Describe. Built from ini_ and declared after it, so it is destroyed
  // first.
  std::unique_ptr<DescriptionLayouts> layouts_;
};

TEST_F(StructArgument, InFillsEveryFieldTypeWhereTheCompilerPutsIt) {
  SetEverythingProperties();
  for (const char* text : {kEverythingLiterals, kEverythingProperties}) {
    Describe(text);
    for (unsigned direction : {kIn, kInOut}) {
      // The section is written [Everything]; the lower-case name here needs a lookup without
      // regard to case.
      CStructArgument argument(0, "everything", direction, Handle(), layouts_.get());
      EXPECT_EQ(argument.Size(), sizeof(Everything));
      ExpectEverythingFilled(*reinterpret_cast<const Everything*>(argument.ValueWord()));
    }
  }
}

// out: zeros, the size, and the literals; the property fields wait for the write-back.
TEST_F(StructArgument, OutFillsOnlyTheSizeAndTheLiterals) {
  SetEverythingProperties();
  Describe(kEverythingProperties);
  CStructArgument fromProperties(0, "Everything", kOut, Handle(), layouts_.get());
  const Everything& zero = *reinterpret_cast<const Everything*>(fromProperties.ValueWord());
  EXPECT_EQ(zero.size, sizeof(Everything));
  // Steps over the four bytes of size and takes the rest as raw bytes, so the padding must be zero
  // too, not just the fields.
  const unsigned char* rest = reinterpret_cast<const unsigned char*>(&zero) + 4;
  EXPECT_TRUE(std::all_of(rest, rest + sizeof(Everything) - 4, [](unsigned char b) { return b == 0; }));
  Describe(kEverythingLiterals);
  CStructArgument fromLiterals(0, "Everything", kOut, Handle(), layouts_.get());
  // Literals go in even for out, so the full check applies here, whereas the property block above
  // had to stay zero.
  ExpectEverythingFilled(*reinterpret_cast<const Everything*>(fromLiterals.ValueWord()));
}

// A reader that copies the callee's texts directly, and one that finds them unreadable.
class DirectReader : public PointedTextReader {
 public:
  // With readable false both copies report failure and leave the buffer as it was, which stands
  // for a pointer that cannot be followed.
  explicit DirectReader(bool readable = true) : readable_(readable) {}
  bool CopyText(ArgWord address, char* buffer, std::size_t size) override {
    if (!readable_) return false;
    // The text lies in this process, so the address serves directly as a pointer. lstrcpynA counts
    // the terminator in the size it is given, so it copies at most size - 1 characters.
    lstrcpynA(buffer, reinterpret_cast<const char*>(address), static_cast<int>(size));
    return true;
  }
  bool CopyWideText(ArgWord address, wchar_t* buffer, std::size_t size) override {
    if (!readable_) return false;
    lstrcpynW(buffer, reinterpret_cast<const wchar_t*>(address), static_cast<int>(size));
    return true;
  }

 private:
  bool readable_;
};

// Many of the numbers sit at an end of their range or have the top bit set, so that a mix-up of
// signed and unsigned shows in the text: i16 -1 and u16 0xFFFF are the same bits but must come
// back as -1 and 65535.
TEST_F(StructArgument, OutAndInoutWriteEveryPropertyFieldBackInItsForm) {
  Describe(kEverythingProperties);
  for (unsigned direction : {kOut, kInOut}) {
    // Set anew in each round, since the write-back of the round before has overwritten the values.
    SetEverythingProperties();
    CStructArgument argument(0, "Everything", direction, Handle(), layouts_.get());
    Everything& s = *reinterpret_cast<Everything*>(argument.ValueWord());
    // What a called function writes.
    s.i8 = -128;
    s.u8 = 200;
    s.i16 = -1;
    s.u16 = 0xFFFF;
    s.i32 = INT32_MIN;
    s.u32 = 0xFFFFFFFFu;
    s.i64 = INT64_MIN;
    s.u64 = UINT64_MAX;
    s.ptr = reinterpret_cast<void*>(static_cast<std::intptr_t>(-5));
    s.guid = GUID{0x01234567, 0x89AB, 0xCDEF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
    std::memcpy(s.text, "full!!", 6);  // no terminator: the last unit gives way
    std::wcscpy(s.wide, L"\u00E9t\u00E9");
    s.bytes[0] = 0xDE, s.bytes[1] = 0xAD, s.bytes[2] = 0x01;
    static const char answer[] = "from the callee";
    // The callee may replace the pointer itself; the property must then take the text at the new
    // address, not the one the argument put in.
    s.str = answer;
    s.wstr = nullptr;  // a null pointer gives the empty text
    DirectReader reader;
    // Has to come before WriteBack, which is given no reader of its own to fetch the texts behind
    // str and wstr.
    argument.CopyPointedTexts(reader);
    // Made after the properties are set and the argument is built, so its list holds the writes of
    // WriteBack alone.
    RecordingInstaller installer;
    argument.WriteBack();
    EXPECT_EQ(installer.writes.size(), 15u);
    EXPECT_EQ(Property("P_I8"), "-128");
    EXPECT_EQ(Property("P_U8"), "200");
    EXPECT_EQ(Property("P_I16"), "-1");
    EXPECT_EQ(Property("P_U16"), "65535");
    EXPECT_EQ(Property("P_I32"), "-2147483648");
    EXPECT_EQ(Property("P_U32"), "4294967295");
    EXPECT_EQ(Property("P_I64"), "-9223372036854775808");
    EXPECT_EQ(Property("P_U64"), "18446744073709551615");
    // A pointer comes back as a signed number of the word's width, so -5 reads the same at 32 and
    // 64 bits.
    EXPECT_EQ(Property("P_PTR"), "-5");
    EXPECT_EQ(Property("P_GUID"), "{01234567-89AB-CDEF-FEDC-BA9876543210}");
    EXPECT_EQ(Property("P_TEXT"), "full!");
    EXPECT_EQ(Property("P_WIDE"), "\xE9t\xE9");  // as the ANSI form reads it
    EXPECT_EQ(Property("P_BYTES"), "DEAD01");
    EXPECT_EQ(Property("P_STR"), "from the callee");
    EXPECT_EQ(Property("P_WSTR"), "");
  }
  // in writes nothing back.
  CStructArgument in(0, "Everything", kIn, Handle(), layouts_.get());
  RecordingInstaller installer;
  in.WriteBack();
  EXPECT_TRUE(installer.writes.empty());
}

// CopyPointedTexts meets the unreadable pointer but must pass without a throw; the fault is raised
// later, by WriteBack.
TEST_F(StructArgument, AnUnreadableTextPointerIsAFaultOfTheCallee) {
  Describe("[S]\r\nField0=str, [P_STR]\r\n");
  CStructArgument argument(0, "S", kOut, Handle(), layouts_.get());
  *reinterpret_cast<ArgWord*>(argument.ValueWord()) = 0x10;
  DirectReader unreadable(false);
  argument.CopyPointedTexts(unreadable);
  EXPECT_THROW(argument.WriteBack(), CalleeFault);
}

TEST_F(StructArgument, TheStructureAndTheTextCopiesEndAtTheGuardPage) {
  Describe("[S]\r\nField0=u8, 1\r\nField1=str, 'abc'\r\n");
  CStructArgument argument(0, "S", kIn, Handle(), layouts_.get());
  // The block is placed so that its last byte is the last one within reach; a callee that goes one
  // byte too far faults at once.
  const unsigned char* end = reinterpret_cast<const unsigned char*>(argument.ValueWord()) + argument.Size();
  // str is the second word of the structure at either width, at offset 4 or 8, because its
  // alignment pads the u8. Adding 4 steps over 'abc' and its terminator.
  const unsigned char* textEnd =
      reinterpret_cast<const unsigned char*>(reinterpret_cast<const char* const*>(argument.ValueWord())[1]) + 4;
  for (const unsigned char* after : {end, textEnd}) {
    MEMORY_BASIC_INFORMATION info = {};
    ASSERT_NE(VirtualQuery(after, &info, sizeof info), 0u);
    // Either kind of page makes a touch fault: one that is not committed, or one that is committed
    // without access.
    EXPECT_TRUE(info.State != MEM_COMMIT || (info.Protect & PAGE_NOACCESS)) << "the byte after it is accessible";
  }
}

// The kind separates two families of refusal: a bad type word gives FAIL_UNKNOWN_TYPE, and the
// other cases of the table, from a missing section to a value that does not fit, give
// FAIL_UNKNOWN_TOKEN.
TEST_F(StructArgument, BrokenLayoutsAndValuesFailNamingSectionFieldAndReason) {
  SetProperty("P_BIG", "256");
  SetProperty("P_LONG", "abcdef");
  // Field0 to Field256 are 257 fields, one over the limit, and the message names the one that goes
  // over it.
  const std::string many = [] {
    std::string text = "[Many]\r\n";
    for (int n = 0; n <= 256; ++n) text += "Field" + std::to_string(n) + "=u8\r\n";
    return text;
  }();
  // Literals and property names are checked for out as well: 256 for a u8 and an empty [] both
  // fail there. [DLL3] and [ProductCode] exist in their descriptions and are refused all the same,
  // because of their names.
  const struct {
    std::string description;
    const char* name;
    unsigned direction;
    std::int32_t kind;
    const char* text;
  } cases[] = {
      {"[S]\r\nField0=u32\r\nField1=f64\r\n", "S", kIn, FAIL_UNKNOWN_TYPE, "[S] Field1: unknown field type 'f64'"},
      {"[S]\r\nField0=char[0]\r\n", "S", kIn, FAIL_UNKNOWN_TYPE, "[S] Field0: bad N in 'char[0]'"},
      {"[S]\r\nField0=u32\r\n", "Missing", kIn, FAIL_UNKNOWN_TOKEN, "[Missing]: no layout section of that name"},
      {"[DLL3]\r\nField0=u32\r\n", "dll3", kIn, FAIL_UNKNOWN_TOKEN, "[dll3]: the section of an action"},
      {"[ProductCode]\r\nField0=u32\r\n", "ProductCode", kIn, FAIL_UNKNOWN_TOKEN, "[ProductCode]: the section"},
      {"[S]\r\nField0=u8, 256\r\n", "S", kOut, FAIL_UNKNOWN_TOKEN, "[S] Field0: '256' does not fit u8 (0 to 255)"},
      {"[S]\r\nField0=u8, [P_BIG]\r\n", "S", kIn, FAIL_UNKNOWN_TOKEN,
       "[S] Field0: '256' does not fit u8 (0 to 255) (the value of [P_BIG])"},
      {"[S]\r\nField0=char[4], [P_LONG]\r\n", "S", kInOut, FAIL_UNKNOWN_TOKEN,
       "[S] Field0: a text of 6 characters does not fit char[4]"},
      {"[S]\r\nField0=wchar[4], 'abcd'\r\n", "S", kIn, FAIL_UNKNOWN_TOKEN,
       "[S] Field0: a text of 4 units does not fit wchar[4]"},
      {"[S]\r\nField0=str, x\r\n", "S", kIn, FAIL_UNKNOWN_TOKEN,
       "[S] Field0: the text x does not stand between two delimiters"},
      {"[S]\r\nField0=u8\r\nField1=u32, []\r\n", "S", kIn, FAIL_UNKNOWN_TOKEN, "[S] Field1: '[]' names no property"},
      {"[S]\r\nField0=u32, []\r\n", "S", kOut, FAIL_UNKNOWN_TOKEN, "[S] Field0: '[]' names no property"},
      {"[S]\r\nField0=guid, {0011}\r\n", "S", kIn, FAIL_UNKNOWN_TOKEN, "[S] Field0: '{0011}' is not a GUID"},
      {"[S]\r\nField0=bytes[65536]\r\nField1=u8\r\n", "S", kIn, FAIL_UNKNOWN_TOKEN,
       "[S]: the structure is 65537 bytes"},
      {many, "Many", kIn, FAIL_UNKNOWN_TOKEN, "[Many] Field256: more than 256 fields"},
      {"[S]\r\nPack=16\r\nField0=u8\r\n", "S", kIn, FAIL_UNKNOWN_TOKEN, "[S] Pack: '16' is not 1, 2, 4 or 8"},
      {"[S]\r\nFoo=u8\r\n", "S", kIn, FAIL_UNKNOWN_TOKEN, "[S] Field0: the layout has no fields"},
      {"[S]\r\nField0=size32, 4\r\n", "S", kIn, FAIL_UNKNOWN_TOKEN, "[S] Field0: size32 takes no value"},
  };
  for (const auto& c : cases) {
    Describe(c.description);
    // The argument is built inside the lambda and nothing more is done with it, so the refusal has
    // to come from the constructor.
    CZelkException failure = RaisedFailure([&] { CStructArgument(0, c.name, c.direction, Handle(), layouts_.get()); });
    EXPECT_EQ(failure.kind, c.kind) << c.text;
    // rfind from position 0 can match at the very start alone, so this is a prefix check and the
    // table may leave off the end of a message.
    EXPECT_EQ(std::string(failure.text.c_str()).rfind(c.text, 0), 0u) << failure.text.c_str();
  }
  // Without a description, no section is a layout.
  CZelkException failure = RaisedFailure([&] { CStructArgument(0, "S", kIn, Handle(), nullptr); });
  EXPECT_STREQ(failure.text.c_str(), "[S]: no layout section of that name");
}

// A value that a hidden property gives a field shows nowhere, nor what could be told of it
// (its length, its digits), when it does not fit: not in the failure's message, not in the log.
TEST_F(StructArgument, AHiddenValueThatDoesNotFitIsNeitherQuotedNorMeasured) {
  SetProperty("MsiHiddenProperties", "P_SECRET");
  const struct {
    const char* type;
    const char* value;
    const char* told;  // what the message would say of a value that is not hidden
  } cases[] = {
      {"u8", "9999", "'9999' does not fit u8"},
      {"i16", "-99999", "does not fit i16"},
      {"ptr", "99999999999999999999", "is not a number"},
      {"wchar[4]", "0123456789", "a text of 10 units"},
      {"char[4]", "0123456789", "a text of 10 characters"},
      {"bytes[2]", "0123456789", "hex digits"},
      {"guid", "{0123456789}", "is not a GUID"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Describe(std::string("[S]\r\nField0=") + c.type + ", [P_SECRET]\r\n");
    SetProperty("P_SECRET", c.value);
    // The hidden round comes first, then the same value with an empty list. The second is the
    // control: it shows that the fragment in told does appear when nothing is hidden, so its
    // absence in the first round means something.
    for (const char* hidden : {"P_SECRET", ""}) {
      SetProperty("MsiHiddenProperties", hidden);
      ForwardingInstaller installer;
      // Declared outside the block below, since it is read after the log is gone.
      CZelkException failure{0, ""};
      {
        // The log is destroyed before the messages are gathered, so what it sends through the
        // installer up to its end is searched as well.
        ActionLog log(Handle(), "DLL1");
        failure = RaisedFailure([&] { CStructArgument(0, "S", kIn, Handle(), layouts_.get()); });
      }
      EXPECT_EQ(failure.kind, FAIL_UNKNOWN_TOKEN);
      std::vector<std::string> shown = installer.infoMessages;
      shown.push_back(failure.text.c_str());
      if (*hidden) {
        EXPECT_EQ(std::string(failure.text.c_str()),
                  std::string("[S] Field0: the value of [P_SECRET] is no value for ") + c.type);
        for (const std::string& text : shown) {
          EXPECT_EQ(text.find(c.value), std::string::npos) << text;
          EXPECT_EQ(text.find(c.told), std::string::npos) << text;
        }
      } else {
        EXPECT_NE(std::string(failure.text.c_str()).find(c.told), std::string::npos) << failure.text.c_str();
        EXPECT_NE(std::string(failure.text.c_str()).find("(the value of [P_SECRET])"), std::string::npos)
            << failure.text.c_str();
      }
    }
  }
}

// A text field that the callee filled to its last unit gives its first N-1 units: the last
// one gives way to the terminator, and nothing past the field is read.
TEST_F(StructArgument, ATextFieldFilledToTheEndGivesItsFirstNMinusOneUnits) {
  // Field2 is a literal, so out fills it, and none of its four bytes is zero: a read that ran past
  // wide would pick up extra characters.
  Describe("[S]\r\nField0=char[4], [P_TEXT]\r\nField1=wchar[4], [P_WIDE]\r\nField2=u32, 0x45454545\r\n");
  // The offsets are 0, 4 and 12 at both widths, without padding.
  struct Filled {
    char text[4];
    wchar_t wide[4];
    std::uint32_t after;
  };
  CStructArgument argument(0, "S", kOut, Handle(), layouts_.get());
  Filled& s = *reinterpret_cast<Filled*>(argument.ValueWord());
  std::memcpy(s.text, "abcd", 4);
  std::wmemcpy(s.wide, L"wxyz", 4);
  DirectReader reader;
  argument.CopyPointedTexts(reader);
  argument.WriteBack();
  EXPECT_EQ(Property("P_TEXT"), "abc");
  EXPECT_EQ(Property("P_WIDE"), "wxy");
}

// An entry of a layout counts up to 259 characters, as every entry of the description does
// (start-up's copies carry no more): a longer value is cut there.
TEST_F(StructArgument, LayoutEntriesAreReadAsEveryEntryIs) {
  // 259 characters: "char[300], " and 248 of the literal, whose last one is taken as its delimiter.
  Describe("[S]\r\nField0=char[300], '" + std::string(280, 'x') + "'\r\n");
  CStructArgument argument(0, "S", kIn, Handle(), layouts_.get());
  // The opening quote and the last x within the limit are both taken off as delimiters: 248 - 2 =
  // 246.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(argument.ValueWord())), std::string(246, 'x'));
}

// SetDescription comes before AddArgument, because the layout is looked up while the argument is
// added. The structure then goes to the function as a single word, its address.
TEST_F(StructArgument, TheDescriptorBuildsStructArgumentsFromItsDescription) {
  Describe("[Pair]\r\nField0=u8, 7\r\nField1=ptr, 9\r\n");
  CFunctionCall call(Handle());
  call.SetDescription(ini_);
  call.AddArgument("in, PAIR, STRUCT");
  ASSERT_EQ(call.ArgumentWords().size(), 1u);
  const unsigned char* s = reinterpret_cast<const unsigned char*>(call.ArgumentWords()[0]);
  EXPECT_EQ(s[0], 7);
  // Field1 is at offset 4 or 8, as a pointer after a u8 is aligned to its own size.
  EXPECT_EQ(*reinterpret_cast<const std::uintptr_t*>(s + sizeof(void*)), 9u);
  // A structure has no result form, and no buffer size.
  EXPECT_EQ(RaisedFailure([&] { call.SetReturn("[R], STRUCT"); }).kind, FAIL_UNKNOWN_TYPE);
  EXPECT_EQ(RaisedFailure([&] { call.AddArgument("in, Pair, STRUCT, 8"); }).kind, FAIL_UNKNOWN_TYPE);
  // Property fields that an out argument would write back must name a property.
  CFunctionCall plain(Handle());
  // This call was given no description, so [Pair] is not found although ini_ still holds the
  // section.
  EXPECT_STREQ(RaisedFailure([&] { plain.AddArgument("out, Pair, STRUCT"); }).text.c_str(),
               "[Pair]: no layout section of that name");
}

}  // namespace
