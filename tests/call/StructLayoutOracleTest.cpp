// Layout sections against the compiler: each case is a C structure that this test program
// declares, and the offsets, sizes and alignment that the compiler gives it at the width the
// program is built for (32-bit in the x86 tree, 64-bit in the x64 tree).
#include <windows.h>
#include <shellapi.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "call/StructLayout.h"

namespace {

// Holds ReadLayout against the compiler, structure by structure. The structs exist for their
// layout alone: a Case pairs the entries of a section with the sizeof, alignof and offsetof values
// of a struct, MapEntries hands the entries to ReadLayout, and the test compares what comes out. A
// struct and its entries must be changed together, field by field and in the same order. Mixed,
// without packing, has its fields at 0, 4, 8, 16 and 24 and is 32 bytes long; the packed variants
// below repeat its fields.
struct Mixed {
  std::uint8_t a;
  std::uint32_t b;
  std::uint16_t c;
  std::uint64_t d;
  std::int8_t e;
};
#pragma pack(push, 1)
// Packing to 1 removes the padding: offsets 0, 1, 5, 7 and 15, size 16, alignment 1.
struct Mixed1 {
  std::uint8_t a;
  std::uint32_t b;
  std::uint16_t c;
  std::uint64_t d;
  std::int8_t e;
};
#pragma pack(pop)
#pragma pack(push, 2)
// Packing to 2 cuts the alignment of b and d to two: offsets 0, 2, 6, 8 and 16, and the end at 17
// is rounded up to 18.
struct Mixed2 {
  std::uint8_t a;
  std::uint32_t b;
  std::uint16_t c;
  std::uint64_t d;
  std::int8_t e;
};
#pragma pack(pop)
#pragma pack(push, 4)
// Packing to 4 leaves b and c where Mixed has them and moves d from 16 to 12, since its alignment
// of 8 is cut to 4. The end at 21 is rounded up to 24.
struct Mixed4 {
  std::uint8_t a;
  std::uint32_t b;
  std::uint16_t c;
  std::uint64_t d;
  std::int8_t e;
};
#pragma pack(pop)

// Pointers align to the word, so the offsets are 0, 4, 8, 12, 16 and 20 with size 24 at 32 bits,
// and 0, 8, 16, 24, 32 and 40 with size 48 at 64.
struct Pointers {
  std::uint8_t a;
  void* b;
  std::uint32_t c;
  char* d;
  wchar_t* e;
  std::uint16_t f;
};
#pragma pack(push, 4)
// At 64 bits the packing keeps b at 4, where its own alignment would put it at 8; c and d follow
// at 12 and 20, and the size is 28. At 32 bits the offsets are 0, 4, 8 and 16 and the size is 20.
struct Pointers4 {
  std::uint32_t a;
  void* b;
  std::uint64_t c;
  wchar_t* d;
};
#pragma pack(pop)

// An array aligns as one of its elements does: b starts at 2 and c at 8. c ends at 13, and the
// GUID goes to 16 because it aligns to 4, not to its own 16 bytes. The whole is 40 bytes at either
// width.
struct Texts {
  std::uint8_t a;
  wchar_t b[3];
  char c[5];
  GUID d;
  std::uint8_t e[3];
  std::uint16_t f;
};
#pragma pack(push, 1)
// Packed to 1, even the GUID starts at an odd offset, 7, and the whole is 27 bytes.
struct Texts1 {
  std::uint8_t a;
  wchar_t b[3];
  GUID c;
  std::uint32_t d;
};
#pragma pack(pop)

// The GUID goes to 4 and c to 20; the end at 21 is rounded up to 24.
struct GuidAfterByte {
  std::uint8_t a;
  GUID b;
  std::uint8_t c;
};

// With an alignment of 1 no padding arises: b is at 3 and the size is 5.
struct OnlyBytes {
  char a[3];
  std::uint8_t b[2];
};

// The padding is at the end alone: b ends at 9, but the size is 16, so that a stays aligned in the
// next element of an array.
struct TailPadding {
  std::uint64_t a;
  std::uint8_t b;
};

struct Case {
  const char* name;
  // The entries as a section holds them: Pack, if given, and the fields from Field0 upward without
  // a gap, since reading stops at the first missing number.
  std::map<std::string, std::string> entries;
  std::size_t size;
  std::size_t alignment;
  // One offset for each FieldN, in that order. Whole vectors are compared, so a wrong number of
  // fields fails as well.
  std::vector<std::size_t> offsets;
};

#define OFF(S, m) offsetof(S, m)

// In the rows for system structures a field is described by a type of the same size and alignment:
// handles are ptr, and so is dwActiveProcessorMask, an integer as wide as a pointer.
// OSVERSIONINFOEXW adds up without padding: 20 bytes of numbers, 256 of text, 6 and 2 make 284.
const Case kCases[] = {
    {"mixed sizes",
     {{"Field0", "u8"}, {"Field1", "u32"}, {"Field2", "u16"}, {"Field3", "u64"}, {"Field4", "i8"}},
     sizeof(Mixed),
     alignof(Mixed),
     {OFF(Mixed, a), OFF(Mixed, b), OFF(Mixed, c), OFF(Mixed, d), OFF(Mixed, e)}},
    {"Pack=1",
     {{"Pack", "1"}, {"Field0", "u8"}, {"Field1", "u32"}, {"Field2", "u16"}, {"Field3", "u64"}, {"Field4", "i8"}},
     sizeof(Mixed1),
     alignof(Mixed1),
     {OFF(Mixed1, a), OFF(Mixed1, b), OFF(Mixed1, c), OFF(Mixed1, d), OFF(Mixed1, e)}},
    {"Pack=2",
     {{"Pack", "2"}, {"Field0", "u8"}, {"Field1", "u32"}, {"Field2", "u16"}, {"Field3", "u64"}, {"Field4", "i8"}},
     sizeof(Mixed2),
     alignof(Mixed2),
     {OFF(Mixed2, a), OFF(Mixed2, b), OFF(Mixed2, c), OFF(Mixed2, d), OFF(Mixed2, e)}},
    {"Pack=4",
     {{"Pack", "4"}, {"Field0", "u8"}, {"Field1", "u32"}, {"Field2", "u16"}, {"Field3", "u64"}, {"Field4", "i8"}},
     sizeof(Mixed4),
     alignof(Mixed4),
     {OFF(Mixed4, a), OFF(Mixed4, b), OFF(Mixed4, c), OFF(Mixed4, d), OFF(Mixed4, e)}},
    {"pointers",
     {{"Field0", "u8"}, {"Field1", "ptr"}, {"Field2", "u32"}, {"Field3", "str"}, {"Field4", "wstr"}, {"Field5", "u16"}},
     sizeof(Pointers),
     alignof(Pointers),
     {OFF(Pointers, a), OFF(Pointers, b), OFF(Pointers, c), OFF(Pointers, d), OFF(Pointers, e), OFF(Pointers, f)}},
    {"pointers, Pack=4",
     {{"Pack", "4"}, {"Field0", "u32"}, {"Field1", "ptr"}, {"Field2", "u64"}, {"Field3", "wstr"}},
     sizeof(Pointers4),
     alignof(Pointers4),
     {OFF(Pointers4, a), OFF(Pointers4, b), OFF(Pointers4, c), OFF(Pointers4, d)}},
    {"texts and a GUID",
     {{"Field0", "u8"},
      {"Field1", "wchar[3]"},
      {"Field2", "char[5]"},
      {"Field3", "guid"},
      {"Field4", "bytes[3]"},
      {"Field5", "u16"}},
     sizeof(Texts),
     alignof(Texts),
     {OFF(Texts, a), OFF(Texts, b), OFF(Texts, c), OFF(Texts, d), OFF(Texts, e), OFF(Texts, f)}},
    {"texts, Pack=1",
     {{"Pack", "1"}, {"Field0", "u8"}, {"Field1", "wchar[3]"}, {"Field2", "guid"}, {"Field3", "u32"}},
     sizeof(Texts1),
     alignof(Texts1),
     {OFF(Texts1, a), OFF(Texts1, b), OFF(Texts1, c), OFF(Texts1, d)}},
    {"a GUID after a byte",
     {{"Field0", "u8"}, {"Field1", "guid"}, {"Field2", "u8"}},
     sizeof(GuidAfterByte),
     alignof(GuidAfterByte),
     {OFF(GuidAfterByte, a), OFF(GuidAfterByte, b), OFF(GuidAfterByte, c)}},
    {"bytes only",
     {{"Field0", "char[3]"}, {"Field1", "bytes[2]"}},
     sizeof(OnlyBytes),
     alignof(OnlyBytes),
     {OFF(OnlyBytes, a), OFF(OnlyBytes, b)}},
    {"tail padding",
     {{"Field0", "u64"}, {"Field1", "u8"}},
     sizeof(TailPadding),
     alignof(TailPadding),
     {OFF(TailPadding, a), OFF(TailPadding, b)}},
    // The system's own structures, as the README's examples describe them.
    {"MEMORYSTATUSEX",
     {{"Field0", "size32"},
      {"Field1", "u32"},
      {"Field2", "u64"},
      {"Field3", "u64"},
      {"Field4", "u64"},
      {"Field5", "u64"},
      {"Field6", "u64"},
      {"Field7", "u64"},
      {"Field8", "u64"}},
     sizeof(MEMORYSTATUSEX),
     alignof(MEMORYSTATUSEX),
     {OFF(MEMORYSTATUSEX, dwLength), OFF(MEMORYSTATUSEX, dwMemoryLoad), OFF(MEMORYSTATUSEX, ullTotalPhys),
      OFF(MEMORYSTATUSEX, ullAvailPhys), OFF(MEMORYSTATUSEX, ullTotalPageFile), OFF(MEMORYSTATUSEX, ullAvailPageFile),
      OFF(MEMORYSTATUSEX, ullTotalVirtual), OFF(MEMORYSTATUSEX, ullAvailVirtual),
      OFF(MEMORYSTATUSEX, ullAvailExtendedVirtual)}},
    {"OSVERSIONINFOEXW",
     {{"Field0", "size32"},
      {"Field1", "u32"},
      {"Field2", "u32"},
      {"Field3", "u32"},
      {"Field4", "u32"},
      {"Field5", "wchar[128]"},
      {"Field6", "u16"},
      {"Field7", "u16"},
      {"Field8", "u16"},
      {"Field9", "u8"},
      {"Field10", "u8"}},
     sizeof(OSVERSIONINFOEXW),
     alignof(OSVERSIONINFOEXW),
     {OFF(OSVERSIONINFOEXW, dwOSVersionInfoSize), OFF(OSVERSIONINFOEXW, dwMajorVersion),
      OFF(OSVERSIONINFOEXW, dwMinorVersion), OFF(OSVERSIONINFOEXW, dwBuildNumber), OFF(OSVERSIONINFOEXW, dwPlatformId),
      OFF(OSVERSIONINFOEXW, szCSDVersion), OFF(OSVERSIONINFOEXW, wServicePackMajor),
      OFF(OSVERSIONINFOEXW, wServicePackMinor), OFF(OSVERSIONINFOEXW, wSuiteMask), OFF(OSVERSIONINFOEXW, wProductType),
      OFF(OSVERSIONINFOEXW, wReserved)}},
    {"SYSTEM_INFO",
     {{"Field0", "u16"},
      {"Field1", "u16"},
      {"Field2", "u32"},
      {"Field3", "ptr"},
      {"Field4", "ptr"},
      {"Field5", "ptr"},
      {"Field6", "u32"},
      {"Field7", "u32"},
      {"Field8", "u32"},
      {"Field9", "u16"},
      {"Field10", "u16"}},
     sizeof(SYSTEM_INFO),
     alignof(SYSTEM_INFO),
     {OFF(SYSTEM_INFO, wProcessorArchitecture), OFF(SYSTEM_INFO, wReserved), OFF(SYSTEM_INFO, dwPageSize),
      OFF(SYSTEM_INFO, lpMinimumApplicationAddress), OFF(SYSTEM_INFO, lpMaximumApplicationAddress),
      OFF(SYSTEM_INFO, dwActiveProcessorMask), OFF(SYSTEM_INFO, dwNumberOfProcessors),
      OFF(SYSTEM_INFO, dwProcessorType), OFF(SYSTEM_INFO, dwAllocationGranularity), OFF(SYSTEM_INFO, wProcessorLevel),
      OFF(SYSTEM_INFO, wProcessorRevision)}},
    {"SHELLEXECUTEINFOA",
     {{"Field0", "size32"},
      {"Field1", "u32"},
      {"Field2", "ptr"},
      {"Field3", "str"},
      {"Field4", "str"},
      {"Field5", "str"},
      {"Field6", "str"},
      {"Field7", "i32"},
      {"Field8", "ptr"},
      {"Field9", "ptr"},
      {"Field10", "str"},
      {"Field11", "ptr"},
      {"Field12", "u32"},
      {"Field13", "ptr"},
      {"Field14", "ptr"}},
     // shellapi.h packs it to 1 at 32 bits: its fields fall where Pack=8 puts them all the same,
     // and only the alignment of the whole (which nothing here uses) differs.
     sizeof(SHELLEXECUTEINFOA),
     sizeof(void*) == 4 ? 4 : alignof(SHELLEXECUTEINFOA),
     {OFF(SHELLEXECUTEINFOA, cbSize), OFF(SHELLEXECUTEINFOA, fMask), OFF(SHELLEXECUTEINFOA, hwnd),
      OFF(SHELLEXECUTEINFOA, lpVerb), OFF(SHELLEXECUTEINFOA, lpFile), OFF(SHELLEXECUTEINFOA, lpParameters),
      OFF(SHELLEXECUTEINFOA, lpDirectory), OFF(SHELLEXECUTEINFOA, nShow), OFF(SHELLEXECUTEINFOA, hInstApp),
      OFF(SHELLEXECUTEINFOA, lpIDList), OFF(SHELLEXECUTEINFOA, lpClass), OFF(SHELLEXECUTEINFOA, hkeyClass),
      OFF(SHELLEXECUTEINFOA, dwHotKey), OFF(SHELLEXECUTEINFOA, hIcon), OFF(SHELLEXECUTEINFOA, hProcess)}},
    {"ULARGE_INTEGER", {{"Field0", "u64"}}, sizeof(ULARGE_INTEGER), alignof(ULARGE_INTEGER), {0}},
};

class MapEntries : public LayoutEntries {
 public:
  explicit MapEntries(const std::map<std::string, std::string>& entries) : entries_(entries) {}
  // A missing key gives the empty string, which ReadLayout takes as the end of the list for a
  // FieldN and as natural alignment for Pack.
  std::string Read(const std::string& key) const override {
    auto found = entries_.find(key);
    return found == entries_.end() ? std::string() : found->second;
  }

 private:
  // A reference and not a copy, so the map must outlive this object. The test passes the entries
  // of a row in kCases, which lasts for the whole program.
  const std::map<std::string, std::string>& entries_;
};

TEST(StructLayoutOracle, LayoutsAreWhatTheCompilerGivesAtThisWidth) {
  for (const Case& c : kCases) {
    StructLayout layout;
    LayoutError error;
    // sizeof(void*) is the word width in bytes, so ptr, str and wstr get the size that the
    // compiler used for the expected values. A layout that is not read ends the test here, as
    // there would be nothing to compare.
    ASSERT_TRUE(ReadLayout(c.name, MapEntries(c.entries), sizeof(void*), layout, error)) << error.Text();
    std::vector<std::size_t> offsets;
    for (const LayoutField& field : layout.fields) offsets.push_back(field.offset);
    EXPECT_EQ(offsets, c.offsets) << c.name << " at " << sizeof(void*) * 8 << " bits";
    EXPECT_EQ(layout.size, c.size) << c.name << " at " << sizeof(void*) * 8 << " bits";
    EXPECT_EQ(layout.alignment, c.alignment) << c.name << " at " << sizeof(void*) * 8 << " bits";
  }
}

}  // namespace
