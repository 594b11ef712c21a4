// Layouts laid out by the module's own rules against structures as the header declares them:
// where a layout may join, split or pad the structure's fields, and the first field where it
// does not.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "HeaderLayout.h"

namespace {

using testing::HasSubstr;

// A structure of the table's grammar at 32 bits: a DWORD, a union of a ULONGLONG and two
// DWORDs, a GUID, a WCHAR[3] and a trailing BYTE (size 40: the union aligns to 8).
const char kTable[] =
    "zelk-windows-api 2\n"
    "S\t32\tSAMPLE\tstruct\t40\t8\th.h\t0 4 u4 dwFirst\t8 8 u8 Quad\t8 4 u4 u.Low\t12 4 u4 u.High\t16 16 "
    "struct:_GUID Id\t16 4 u4 Id.Data1\t20 2 u2 Id.Data2\t22 2 u2 Id.Data3\t24 8 array[8]>u1 Id.Data4\t32 6 "
    "array[3]>wchar szName\t38 1 u1 bLast\n"
    "S\t32\tPACKED\tstruct\t5\t1\th.h\t0 1 u1 bKind\t1 4 u4 dwValue\n";

StructLayout Layout(const std::vector<std::string>& types, unsigned pack = kDefaultPack) {
  StructLayout layout;
  layout.wordBytes = 4;
  layout.pack = pack;
  for (std::size_t i = 0; i < types.size(); ++i) {
    LayoutField field;
    field.key = "Field" + std::to_string(i);
    std::string reason;
    LayoutFault fault;
    EXPECT_TRUE(ParseFieldType(types[i], field.type, reason, fault)) << types[i];
    layout.fields.push_back(field);
  }
  LayoutError error;
  EXPECT_TRUE(ComputeLayout(layout, error)) << error.Text();
  return layout;
}

TEST(HeaderLayout, LayoutsThatHoldTheStructure) {
  CWindowsApiTable table;
  std::string error;
  ASSERT_TRUE(table.Read(kTable, error)) << error;
  const ApiStructure& sample = *table.Structure(32, "SAMPLE");
  const std::vector<std::vector<std::string>> good = {
      {"u32", "u64", "guid", "wchar[3]", "u8"},
      {"u32", "bytes[4]", "u32", "u32", "bytes[16]", "wchar[3]", "u8"},  // the union split, padding given
      {"size32", "u64", "u32", "u16", "u16", "bytes[8]", "char[6]", "bytes[2]"},
      {"u32", "u64", "guid", "wchar[3]", "u8", "u32", "u64"},  // more past the structure's end
  };
  for (const auto& types : good) {
    const LayoutDifference difference = CompareWithHeader(Layout(types), sample);
    EXPECT_FALSE(difference.differs) << testing::PrintToString(types) << ": " << difference.reason;
  }
}

TEST(HeaderLayout, TheFirstFieldThatDiffersIsNamed) {
  CWindowsApiTable table;
  std::string error;
  ASSERT_TRUE(table.Read(kTable, error)) << error;
  const ApiStructure& sample = *table.Structure(32, "SAMPLE");
  const struct {
    std::vector<std::string> types;
    const char* key;
    const char* says;
  } cases[] = {
      {{"u16", "u64"}, "Field0", "Field0 (u16) ends at 2, inside dwFirst (u32 at 0 .. 4)"},
      {{"u32", "u16", "u64"}, "Field1", "Field1 (u16) ends at 6, between the structure's fields"},
      {{"u32", "u64", "guid", "wchar[2]", "u8"},
       "Field3",
       "Field3 (wchar[2]) ends at 36, inside szName (wchar[3] at "
       "32 .. 38)"},
      // A u32 for the GUID: the alignment gap before the next field holds two of its members.
      {{"u32", "u64", "u32", "u64"},
       "Field3",
       "Field3 (u64) starts at 24, after a gap that holds Id.Data2 (u16 at 20 .. "
       "22), which no field of the layout holds"},
      {{"u32", "u64", "guid", "bytes[9]"}, "Field3", "Field3 (bytes[9]) ends at 41, past the structure's end at 40"},
      {{"u32", "u64", "guid"}, "", "the layout has 32 bytes, the structure 40"},
  };
  for (const auto& c : cases) {
    const LayoutDifference difference = CompareWithHeader(Layout(c.types), sample);
    EXPECT_TRUE(difference.differs) << testing::PrintToString(c.types);
    EXPECT_EQ(difference.key, c.key) << testing::PrintToString(c.types);
    EXPECT_THAT(difference.reason, HasSubstr(c.says)) << testing::PrintToString(c.types);
  }
}

TEST(HeaderLayout, APackedStructureAsksForItsPack) {
  CWindowsApiTable table;
  std::string error;
  ASSERT_TRUE(table.Read(kTable, error)) << error;
  const ApiStructure& packed = *table.Structure(32, "PACKED");
  EXPECT_EQ(HeaderPacking(packed), 1u);
  EXPECT_EQ(HeaderPacking(*table.Structure(32, "SAMPLE")), 0u);
  EXPECT_TRUE(CompareWithHeader(Layout({"u8", "u32"}), packed).differs);
  EXPECT_FALSE(CompareWithHeader(Layout({"u8", "u32"}, 1), packed).differs);
}

}  // namespace
