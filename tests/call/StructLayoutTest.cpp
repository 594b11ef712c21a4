// Layout sections: field types, the layout at both word widths, the limits, and the values
// of fields between their text and their bytes.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "call/FieldType.h"
#include "call/FieldValue.h"
#include "call/StructLayout.h"

namespace {

using testing::HasSubstr;

// Checks the layout rules as plain computation, for words of 4 and of 8 bytes in one run, since
// the width is a parameter here and not that of the build. ParseFieldType turns a type word into a
// FieldType, ReadLayout places the fields of a section, and EncodeFieldText and DecodeFieldText
// carry a value between its text and its bytes. MapEntries feeds ReadLayout from a map that it
// owns by value, because Fields builds that map as a local and returns the object. Refusals are
// expected as a false return with a reason, not as a throw.
class MapEntries : public LayoutEntries {
 public:
  explicit MapEntries(std::map<std::string, std::string> entries) : entries_(std::move(entries)) {}
  std::string Read(const std::string& key) const override {
    auto found = entries_.find(key);
    return found == entries_.end() ? std::string() : found->second;
  }

 private:
  std::map<std::string, std::string> entries_;
};

// Numbers the entries Field0, Field1 and so on, as ReadLayout looks them up. An empty pack adds no
// Pack entry, which means natural alignment. An empty string among the entries would end the
// layout at that point.
MapEntries Fields(const std::vector<std::string>& entries, const std::string& pack = "") {
  std::map<std::string, std::string> map;
  for (std::size_t i = 0; i < entries.size(); ++i) map["Field" + std::to_string(i)] = entries[i];
  if (!pack.empty()) map["Pack"] = pack;
  return MapEntries(map);
}

std::vector<std::size_t> Offsets(const StructLayout& layout) {
  std::vector<std::size_t> offsets;
  for (const LayoutField& field : layout.fields) offsets.push_back(field.offset);
  return offsets;
}

TEST(FieldType, EveryTypeWordWithItsSizeAndAlignmentAtBothWidths) {
  // ptr, str and wstr are the types that grow with the word; the size32 type stays at four bytes.
  // A wchar unit is two bytes, hence 256 for wchar[128], and a GUID of 16 bytes aligns to 4.
  // char[65536] has the largest count that is accepted: 65537 is refused in the next test.
  struct Case {
    const char* word;
    std::size_t size32, size64, align32, align64;
  } cases[] = {
      {"i8", 1, 1, 1, 1},
      {"u8", 1, 1, 1, 1},
      {"i16", 2, 2, 2, 2},
      {"u16", 2, 2, 2, 2},
      {"i32", 4, 4, 4, 4},
      {"u32", 4, 4, 4, 4},
      {"i64", 8, 8, 8, 8},
      {"u64", 8, 8, 8, 8},
      {"ptr", 4, 8, 4, 8},
      {"size32", 4, 4, 4, 4},
      {"guid", 16, 16, 4, 4},
      {"char[3]", 3, 3, 1, 1},
      {"wchar[128]", 256, 256, 2, 2},
      {"bytes[5]", 5, 5, 1, 1},
      {"str", 4, 8, 4, 8},
      {"wstr", 4, 8, 4, 8},
      {"char[65536]", 65536, 65536, 1, 1},
      // A unit changes what the value counts, not the field.
      {"u64:KiB", 8, 8, 8, 8},
      {"u64:MiB", 8, 8, 8, 8},
      {"i64:GiB", 8, 8, 8, 8},
  };
  for (const Case& c : cases) {
    FieldType type;
    std::string reason;
    LayoutFault fault;
    ASSERT_TRUE(ParseFieldType(c.word, type, reason, fault)) << c.word << ": " << reason;
    // The name must come back exactly as it was written, with its count and unit, so a parse that
    // lost either of them shows here.
    EXPECT_EQ(FieldTypeName(type), c.word);
    EXPECT_EQ(FieldSize(type, 4), c.size32) << c.word;
    EXPECT_EQ(FieldSize(type, 8), c.size64) << c.word;
    EXPECT_EQ(FieldAlignment(type, 4), c.align32) << c.word;
    EXPECT_EQ(FieldAlignment(type, 8), c.align64) << c.word;
  }
}

TEST(FieldType, UnknownWordsAndBadCountsAreRefusedWithTheirReason) {
  constexpr LayoutFault kUnknown = LayoutFault::kUnknownFieldType;
  constexpr LayoutFault kBadCount = LayoutFault::kBadArrayCount;
  // The fault turns on the word before the bracket: char, wchar and bytes take a count, so a
  // broken one is a bad count, while u32[2] is an unknown type, and so is char without a bracket.
  // Words are matched exactly: U32 and the unit mib fail for their case, char[ 3] for its space.
  struct Case {
    const char* word;
    const char* reason;
    LayoutFault fault;
  } cases[] = {
      {"f64", "unknown field type 'f64'", kUnknown},
      {"U32", "unknown field type 'U32'", kUnknown},
      {"int", "unknown field type 'int'", kUnknown},
      {"", "unknown field type ''", kUnknown},
      {"u32[2]", "unknown field type", kUnknown},
      {"char", "unknown field type 'char'", kUnknown},
      {"char[0]", "bad N in 'char[0]'", kBadCount},
      {"wchar[]", "bad N in 'wchar[]'", kBadCount},
      {"bytes[x]", "bad N in 'bytes[x]'", kBadCount},
      {"char[65537]", "bad N in 'char[65537]'", kBadCount},
      {"char[3", "bad N in 'char[3'", kBadCount},
      {"char[3]x", "bad N in 'char[3]x'", kBadCount},
      {"char[-1]", "bad N", kBadCount},
      {"bytes[99999999999999999999]", "bad N", kBadCount},
      {"char[ 3]", "bad N", kBadCount},
      // Units: only on the 64-bit integers, named exactly.
      {"u64:MB", "unit 'MB' in 'u64:MB': the units are KiB, MiB or GiB", kUnknown},
      {"u64:mib", "unit 'mib'", kUnknown},
      {"u64:", "unit ''", kUnknown},
      {"u64:MiB:KiB", "unit 'MiB:KiB'", kUnknown},
      {"u64 :MiB", "unit on 'u64 :MiB'", kUnknown},
      {"u32:MiB", "unit on 'u32:MiB': only i64 and u64 take a unit", kUnknown},
      {"ptr:KiB", "only i64 and u64", kUnknown},
      {"size32:KiB", "only i64 and u64", kUnknown},
      {"char[4]:KiB", "only i64 and u64", kUnknown},
      {":MiB", "only i64 and u64", kUnknown},
  };
  for (const Case& c : cases) {
    FieldType type;
    std::string reason;
    LayoutFault fault = c.fault == kUnknown ? kBadCount : kUnknown;  // the other one, so that it must be set
    EXPECT_FALSE(ParseFieldType(c.word, type, reason, fault)) << c.word;
    EXPECT_THAT(reason, HasSubstr(c.reason)) << c.word;
    EXPECT_EQ(fault, c.fault) << c.word;
  }
}

// Offsets and sizes worked out by hand from the compilers' rule; the oracle test of the
// Windows build holds the same rule against the compiler itself.
TEST(StructLayout, FieldsAlignToTheSmallerOfTheirAlignmentAndPack) {
  // Take u8, u32, u16. Without Pack they stand at 0, 4 and 8, and the end at 10 is rounded up to
  // 12, a multiple of the largest alignment in use. With Pack=2 the u32 aligns to 2 and moves to
  // 2, the u16 to 6, and the size is 8. In the same way u8, guid, u8 ends at 21 and becomes 24.
  struct Case {
    std::vector<std::string> fields;
    std::string pack;
    // The bytes of a pointer, whatever this program is built for. The row u8, ptr shows the
    // effect: 8 bytes in all with a word of 4, and 16 with a word of 8.
    unsigned wordBytes;
    std::vector<std::size_t> offsets;
    std::size_t size;
  } cases[] = {
      {{"u8", "u32", "u16"}, "", 4, {0, 4, 8}, 12},
      {{"u8", "u32", "u16"}, "1", 4, {0, 1, 5}, 7},
      {{"u8", "u32", "u16"}, "2", 4, {0, 2, 6}, 8},
      {{"u8", "u64"}, "", 4, {0, 8}, 16},
      {{"u8", "u64"}, "4", 4, {0, 4}, 12},
      {{"u8", "ptr"}, "", 4, {0, 4}, 8},
      {{"u8", "ptr"}, "", 8, {0, 8}, 16},
      {{"u8", "ptr"}, "4", 8, {0, 4}, 12},
      {{"u32", "str", "u32"}, "", 8, {0, 8, 16}, 24},
      {{"u8", "guid", "u8"}, "", 8, {0, 4, 20}, 24},
      {{"u8", "wchar[3]", "u8"}, "", 4, {0, 2, 8}, 10},
      {{"char[3]", "bytes[2]"}, "", 8, {0, 3}, 5},
      {{"i16", "i8"}, "8", 8, {0, 2}, 4},
  };
  for (const Case& c : cases) {
    StructLayout layout;
    LayoutError error;
    ASSERT_TRUE(ReadLayout("S", Fields(c.fields, c.pack), c.wordBytes, layout, error)) << error.Text();
    EXPECT_EQ(Offsets(layout), c.offsets) << testing::PrintToString(c.fields) << " pack " << c.pack;
    EXPECT_EQ(layout.size, c.size) << testing::PrintToString(c.fields) << " pack " << c.pack;
  }
}

TEST(StructLayout, TheListEndsAtTheFirstMissingNumberAndValuesFollowTheFirstComma) {
  // Field2 is missing, so Field3 is not read and two fields remain. Field1 is split at its first
  // comma; the one between the quotes stays in the value, and so do the quotes, which are not
  // taken off at this stage.
  MapEntries entries({{"Field0", "u32, 7"}, {"Field1", "char[8], 'a, b'"}, {"Field3", "u8"}});
  StructLayout layout;
  LayoutError error;
  ASSERT_TRUE(ReadLayout("Text", entries, 4, layout, error)) << error.Text();
  ASSERT_EQ(layout.fields.size(), 2u);
  EXPECT_TRUE(layout.fields[0].hasValue);
  EXPECT_EQ(layout.fields[0].value, "7");
  EXPECT_EQ(layout.fields[1].value, "'a, b'");
  EXPECT_EQ(layout.fields[1].key, "Field1");
}

// Spaces and tabs around Pack, a type word and a value are no part of them; a line feed is.
TEST(StructLayout, SpacesAndTabsAroundTheWordsAreTakenOff) {
  MapEntries entries(
      {{"Pack", " \t2\t"}, {"Field0", "\tu8 \t, \t7 \t"}, {"Field1", " u32\t"}, {"Field2", " \t "}, {"Field3", "u8"}});
  StructLayout layout;
  LayoutError error;
  ASSERT_TRUE(ReadLayout("S", entries, 4, layout, error)) << error.Text();
  EXPECT_EQ(layout.pack, 2u);
  // An all-blank Field2 ends the list as a missing one does.
  ASSERT_EQ(layout.fields.size(), 2u);
  EXPECT_EQ(layout.fields[0].value, "7");
  // The u32 stands at 2 and not at 4, so Pack was read as 2 through its blanks and was put to use.
  EXPECT_EQ(Offsets(layout), (std::vector<std::size_t>{0, 2}));

  // The line feed stays in the word, which makes it an unknown type and the error one of kind
  // kType.
  EXPECT_FALSE(ReadLayout("S", Fields({"u8\n"}), 4, layout, error));
  EXPECT_EQ(error.kind, LayoutError::Kind::kType) << error.Text();
}

TEST(StructLayout, BrokenLayoutsNameTheSectionTheKeyAndTheReason) {
  // One field over the limit and, below, exactly on it. With a limit of 256 the first list runs to
  // Field256, the entry that the message must name.
  std::vector<std::string> many(kMaxStructFields + 1, "u8");
  std::vector<std::string> exactly(kMaxStructFields, "u8");
  // In this table kType goes with a fault in the type word itself, and kToken with the rest: the
  // packing, the number of fields, the total size and a value given to size32.
  constexpr LayoutError::Kind kType = LayoutError::Kind::kType;
  constexpr LayoutError::Kind kToken = LayoutError::Kind::kToken;
  struct Case {
    MapEntries entries;
    unsigned wordBytes;
    LayoutError::Kind kind;
    LayoutFault fault;
    std::string text;
  } cases[] = {
      {Fields({"u32", "f64"}), 4, kType, LayoutFault::kUnknownFieldType, "[S] Field1: unknown field type 'f64'"},
      {Fields({"char[0]"}), 4, kType, LayoutFault::kBadArrayCount, "[S] Field0: bad N in 'char[0]'"},
      {Fields({"u32"}, "3"), 4, kToken, LayoutFault::kBadPack, "[S] Pack: '3' is not 1, 2, 4 or 8"},
      {Fields({"u32"}, "16"), 4, kToken, LayoutFault::kBadPack, "[S] Pack: '16' is not 1, 2, 4 or 8"},
      {Fields({}), 4, kToken, LayoutFault::kNoFields, "[S] Field0: the layout has no fields"},
      {Fields(many), 4, kToken, LayoutFault::kTooManyFields, "[S] Field256: more than 256 fields"},
      {Fields({"size32, 12"}), 4, kToken, LayoutFault::kSizeWithValue, "[S] Field0: size32 takes no value"},
      {Fields({"bytes[65536]", "u8"}), 4, kToken, LayoutFault::kTooLarge,
       "[S]: the structure is 65537 bytes at 32 bits, more than the 65536"},
      // Only the x64 layout is too large: its pointers are wider.
      {Fields({"bytes[65532]", "ptr"}), 8, kToken, LayoutFault::kTooLarge,
       "[S]: the structure is 65544 bytes at 64 bits"},
  };
  for (const Case& c : cases) {
    StructLayout layout;
    LayoutError error;
    EXPECT_FALSE(ReadLayout("S", c.entries, c.wordBytes, layout, error)) << c.text;
    EXPECT_THAT(error.Text(), HasSubstr(c.text));
    EXPECT_EQ(error.kind, c.kind) << c.text;
    EXPECT_EQ(error.fault, c.fault) << c.text;
  }
  // Right at the limits.
  StructLayout layout;
  LayoutError error;
  EXPECT_TRUE(ReadLayout("S", Fields(exactly), 8, layout, error)) << error.Text();
  // 65532 is a multiple of 4, so a ptr of 4 bytes follows directly and the total is 65536, just
  // allowed. With a word of 8 the same fields are refused above: the ptr moves up to 65536 and
  // ends at 65544.
  EXPECT_TRUE(ReadLayout("S", Fields({"bytes[65532]", "ptr"}), 4, layout, error)) << error.Text();
  EXPECT_EQ(layout.size, kMaxStructBytes);
}

TEST(StructLayout, ActionSectionsAndStartupSectionsAreNoLayouts) {
  // Reserved names are matched without regard to case and as a whole. DLL is reserved when digits
  // follow it directly, so DLL, DLLX and DLL_1 below are free, and Product is free although
  // ProductCode is not.
  for (const char* name :
       {"DLL0", "dll12", "Dll1000", "FileComponent", "productcode", "MsiDebugger", "Debugger Global"})
    EXPECT_TRUE(IsReservedLayoutName(name)) << name;
  for (const char* name : {"DLL", "DLLX", "MEMORYSTATUSEX", "DLL_1", "Product"})
    EXPECT_FALSE(IsReservedLayoutName(name)) << name;
}

// Takes a text into bytes and back, so that the tests can compare texts alone. A refusal gives the
// empty text, which is also a proper result for a char field, so the caller has to look at ok.
std::string Encoded(const char* typeWord, unsigned wordBytes, const std::string& text, bool& ok, std::string& reason) {
  FieldType type;
  LayoutFault fault;
  EXPECT_TRUE(ParseFieldType(typeWord, type, reason, fault));
  // Filled with 0xCC and not with zeros, so that a byte the encoder leaves unwritten shows:
  // bytes[4] given two bytes must come back with 0000 at its end, not CCCC.
  std::vector<unsigned char> bytes(FieldSize(type, wordBytes), 0xCC);
  ok = EncodeFieldText(type, wordBytes, text, bytes.data(), reason);
  return ok ? DecodeFieldText(type, wordBytes, bytes.data()) : std::string();
}

// A value goes in and comes back as the write-back writes it.
TEST(FieldValue, NumbersFollowTheSignednessAndRangeOfTheirType) {
  // A decimal must lie within the range of the type, while a hex number gives its bits: 0xFF fits
  // i8 and comes back as -1. ptr accepts the signed and the unsigned range of its word and comes
  // back signed, so 4294967295 gives -1 at 4 bytes, but 0x80000002 at 8 bytes stays positive,
  // 2147483650. An empty text counts as zero.
  struct Case {
    const char* type;
    unsigned wordBytes;
    const char* text;
    const char* back;
  } cases[] = {
      {"i8", 4, "-128", "-128"},
      {"i8", 4, "127", "127"},
      {"i8", 4, "0xFF", "-1"},
      {"u8", 4, "255", "255"},
      {"u8", 4, "0x80", "128"},
      {"i16", 4, "-32768", "-32768"},
      {"u16", 4, "65535", "65535"},
      {"i32", 4, "-2147483648", "-2147483648"},
      {"u32", 4, "4294967295", "4294967295"},
      {"u32", 4, "0xffffffff", "4294967295"},
      {"i32", 4, "0xFFFFFFFF", "-1"},
      {"u32", 4, "+7", "7"},
      {"u32", 4, "", "0"},
      {"i64", 4, "-9223372036854775808", "-9223372036854775808"},
      {"u64", 4, "18446744073709551615", "18446744073709551615"},
      {"u64", 8, "0xFFFFFFFFFFFFFFFF", "18446744073709551615"},
      {"ptr", 4, "-2147483646", "-2147483646"},
      {"ptr", 4, "0x80000002", "-2147483646"},
      {"ptr", 4, "4294967295", "-1"},
      {"ptr", 8, "-2147483646", "-2147483646"},
      {"ptr", 8, "0x80000002", "2147483650"},
      {"size32", 8, "12", "12"},
      // Both ends of a word, at either width: the most negative number and the largest one.
      {"ptr", 4, "-2147483648", "-2147483648"},
      {"ptr", 8, "-9223372036854775808", "-9223372036854775808"},
      {"ptr", 8, "18446744073709551615", "-1"},
      {"ptr", 8, "0xFFFFFFFFFFFFFFFF", "-1"},
      // A count of units goes in as bytes and comes back as the same count.
      {"u64:KiB", 4, "3", "3"},
      {"u64:GiB", 8, "17179869183", "17179869183"},
      {"i64:MiB", 4, "-5", "-5"},
      {"i64:KiB", 8, "0x10", "16"},
      {"i64:GiB", 4, "-8589934592", "-8589934592"},
      {"i64:GiB", 4, "8589934591", "8589934591"},
  };
  for (const Case& c : cases) {
    bool ok = false;
    std::string reason;
    // None of the expected texts is empty, so a refusal, for which Encoded gives the empty text,
    // fails this check as well.
    EXPECT_EQ(Encoded(c.type, c.wordBytes, c.text, ok, reason), c.back) << c.type << " " << c.text;
    EXPECT_TRUE(ok) << c.type << " " << c.text << ": " << reason;
  }
}

TEST(FieldValue, ValuesThatDoNotFitAreRefusedWithTheirReason) {
  // With a unit it is the bytes that must fit: 18014398509481984 KiB is 2^54 times 2^10, or 2^64,
  // one more than a u64 can hold, so the largest count is one less. A decimal above the unsigned
  // 64-bit maximum is reported as not a number, whereas 9223372036854775808 is still read and just
  // does not fit i64. For a hex number that is too wide the message gives the bits of the type
  // instead of a range.
  struct Case {
    const char* type;
    unsigned wordBytes;
    std::string text;
    const char* reason;
  } cases[] = {
      {"u8", 4, "256", "'256' does not fit u8 (0 to 255)"},
      {"u8", 4, "-1", "'-1' does not fit u8 (0 to 255)"},
      {"i8", 4, "128", "'128' does not fit i8 (-128 to 127)"},
      {"i8", 4, "-129", "does not fit i8"},
      {"i8", 4, "0x100", "'0x100' does not fit i8 (8 bits)"},
      {"u32", 4, "4294967296", "does not fit u32 (0 to 4294967295)"},
      {"i32", 4, "2147483648", "does not fit i32"},
      {"u64", 4, "18446744073709551616", "is not a number"},
      {"i64", 8, "9223372036854775808", "does not fit i64"},
      {"u64", 8, "0x10000000000000000", "does not fit u64"},
      {"ptr", 4, "4294967296", "does not fit ptr (-2147483648 to 4294967295)"},
      {"ptr", 4, "-2147483649", "does not fit ptr"},
      {"ptr", 8, "-9223372036854775809", "does not fit ptr (-9223372036854775808 to 18446744073709551615)"},
      {"ptr", 8, "18446744073709551616", "is not a number"},
      {"u32", 4, "12abc", "'12abc' is not a number"},
      {"u32", 4, " 12", "is not a number"},
      {"u32", 4, "-", "is not a number"},
      {"u32", 4, "0x", "is not a number"},
      {"u32", 4, "0xG", "does not fit"},
      {"guid", 4, "{00112233-4455-6677-8899-AABBCCDDEEF}", "is not a GUID in registry form"},
      {"bytes[2]", 4, "ABC", "not an even number of hex digits, at most 4"},
      {"bytes[2]", 4, "AABBCC", "at most 4"},
      {"bytes[2]", 4, "AZ", "is not hex digits"},
      {"char[4]", 4, "abcd", "a text of 4 characters does not fit char[4] (at most 3 and the terminator)"},
      // Units: the count's bytes must fit as well.
      {"u64:KiB", 4, "18014398509481984", "'18014398509481984' does not fit u64:KiB (0 to 18014398509481983)"},
      {"u64:GiB", 8, "17179869184", "does not fit u64:GiB (0 to 17179869183)"},
      {"i64:GiB", 4, "8589934592", "does not fit i64:GiB (-8589934592 to 8589934591)"},
      {"i64:GiB", 4, "-8589934593", "does not fit i64:GiB"},
      {"u64:MiB", 4, "-1", "'-1' does not fit u64:MiB (0 to 17592186044415)"},
      {"u64:MiB", 4, "0x10000000000000000", "does not fit u64:MiB (64 bits)"},
  };
  for (const Case& c : cases) {
    // Starts as true, so that the refusal must come from EncodeFieldText and not from the initial
    // value.
    bool ok = true;
    std::string reason;
    Encoded(c.type, c.wordBytes, c.text, ok, reason);
    EXPECT_FALSE(ok) << c.type << " " << c.text;
    EXPECT_THAT(reason, HasSubstr(c.reason)) << c.type << " " << c.text;
  }
}

// The written form is fixed whatever the input looked like: hex digits come back in upper case,
// and a bytes field comes back in its full length, so that an empty text for bytes[1] gives 00.
TEST(FieldValue, GuidsBytesAndTextsComeBackInTheirWrittenForms) {
  bool ok = false;
  std::string reason;
  EXPECT_EQ(Encoded("guid", 8, "{00112233-4455-6677-8899-aabbccddeeff}", ok, reason),
            "{00112233-4455-6677-8899-AABBCCDDEEFF}");
  EXPECT_EQ(Encoded("bytes[4]", 4, "0aFf", ok, reason), "0AFF0000");  // the rest stays zero
  EXPECT_EQ(Encoded("bytes[1]", 4, "", ok, reason), "00");
  EXPECT_EQ(Encoded("char[4]", 4, "abc", ok, reason), "abc");
  EXPECT_EQ(Encoded("char[4]", 4, "", ok, reason), "");
  // The bytes in memory: little-endian numbers, the GUID structure's order.
  FieldType type;
  LayoutFault fault;
  ASSERT_TRUE(ParseFieldType("u32", type, reason, fault));
  unsigned char bytes[4] = {};
  ASSERT_TRUE(EncodeFieldText(type, 4, "0x11223344", bytes, reason));
  EXPECT_EQ(bytes[0], 0x44);
  EXPECT_EQ(bytes[3], 0x11);
  // A char[N] without its terminator gives its first N-1 characters.
  ASSERT_TRUE(ParseFieldType("char[4]", type, reason, fault));
  // The array ends right after 'z' and holds no terminator, so decoding has to stop by the count
  // of the field.
  const unsigned char full[4] = {'w', 'x', 'y', 'z'};
  EXPECT_EQ(DecodeFieldText(type, 4, full), "wxy");
}

// What a function leaves in a field with a unit comes back as whole units, rounded down:
// toward minus infinity for a signed field, so that -1 byte is -1 KiB.
TEST(FieldValue, BytesComeBackAsWholeUnitsRoundedDown) {
  // Division in C++ rounds toward zero and would give 0 for -1 byte and -1 for -1025 bytes; the -1
  // and -2 expected here need rounding down. In the MiB row 0x200500007 is 8197 MiB and 7 bytes,
  // and the 7 bytes are dropped.
  const struct {
    const char* type;
    // Signed values are given as their unsigned bits, since it is the bytes in memory that are
    // decoded; the type in the row decides how they are read.
    std::uint64_t bytes;
    const char* back;
  } cases[] = {
      {"u64:KiB", 1023, "0"},
      {"u64:KiB", 1024, "1"},
      {"u64:MiB", 0x0000000200500007u, "8197"},
      {"u64:GiB", UINT64_MAX, "17179869183"},
      {"i64:KiB", static_cast<std::uint64_t>(-1), "-1"},
      {"i64:KiB", static_cast<std::uint64_t>(-1024), "-1"},
      {"i64:KiB", static_cast<std::uint64_t>(-1025), "-2"},
      {"i64:MiB", 0x7FFFFFFFFFFFFFFFu, "8796093022207"},
      {"i64:GiB", 0x8000000000000000u, "-8589934592"},
  };
  for (const auto& c : cases) {
    FieldType type;
    std::string reason;
    LayoutFault fault;
    ASSERT_TRUE(ParseFieldType(c.type, type, reason, fault)) << reason;
    unsigned char bytes[8];
    // The bytes are written directly and not through EncodeFieldText, which takes whole units and
    // could not leave 1023 bytes in a KiB field.
    WriteLittleEndian(bytes, 8, c.bytes);
    EXPECT_EQ(DecodeFieldText(type, 4, bytes), c.back) << c.type << " " << c.bytes;
    // The field is 64 bits wide whatever the word is, so both widths must give the same text.
    EXPECT_EQ(DecodeFieldText(type, 8, bytes), c.back) << c.type << " " << c.bytes;
  }
}

TEST(FieldValue, PropertyReferencesAndLiteralsAreToldApart) {
  LayoutField field;
  field.hasValue = true;
  field.value = "[MEMLOAD]";
  EXPECT_TRUE(IsPropertyField(field));
  EXPECT_EQ(FieldPropertyName(field), "MEMLOAD");
  field.value = "12";
  EXPECT_FALSE(IsPropertyField(field));
  // hasValue decides before the text does: without it, [X] is no reference in spite of its
  // brackets.
  field.hasValue = false;
  field.value = "[X]";
  EXPECT_FALSE(IsPropertyField(field));
  std::string text;
  EXPECT_TRUE(LiteralInside("'open'", text));
  EXPECT_EQ(text, "open");
  // An empty literal is a proper one; the return value is what tells it from a refusal.
  EXPECT_TRUE(LiteralInside("\"\"", text));
  EXPECT_EQ(text, "");
  // A single character cannot supply both an opening and a closing delimiter.
  EXPECT_FALSE(LiteralInside("x", text));
}

}  // namespace
