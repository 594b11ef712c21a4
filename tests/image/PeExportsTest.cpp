#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "image/ExportNames.h"
#include "image/ImageBytes.h"
#include "image/PeExports.h"
#include "image/PeImageBuilder.h"

namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;
using Bytes = std::vector<unsigned char>;

// The wrapper gets only a pointer and a length, so the bytes must outlive the call. The caller's
// table is passed straight on, which lets a test see what a refusal leaves in it.
PeStatus ReadFile(const Bytes& file, PeExportTable& table) {
  PeFileBytes image(file.data(), file.size());
  return ReadPeExports(image, table);
}

// Writes little-endian and overwrites in place without growing the file, so at + 3 must lie inside
// it.
void Put32(Bytes& file, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// File offset of a field of the export directory.
std::size_t DirectoryField(std::size_t offset) { return PeImageBuilder::kExportFileOffset + offset; }

// Slot 1 is left out on purpose: its address stays zero, and the reader must not list it. Two
// names share slot 2, so five entries fill only four slots of a five-slot address table.
const std::vector<PeBuildExport> kExports = {
    {"AddNumbers", 0, 0x2010, ""},
    {"MakeGreeting", 2, 0x2040, ""},
    {"Alias", 2, 0x2040, ""},           // a second name of the same function
    {"", 3, 0x2080, ""},                // by ordinal only
    {"Sleep", 4, 0, "KERNEL32.Sleep"},  // forwarded
};

class PeKinds : public ::testing::TestWithParam<bool> {};

// Named exports come first, in name table order, and those without a name follow, so the entry
// with ordinal 8 stands after the one with 9. Ordinals are base plus slot: slot 2 with base 5
// gives 7 for both MakeGreeting and Alias. Ordinal 6, the empty slot, is absent. The forwarder's
// address is left open because it depends on where the builder put its text.
TEST_P(PeKinds, ReadsNamesOrdinalsAddressesAndForwarders) {
  PeBuildOptions options;
  options.plus = GetParam();
  options.base = 5;
  Bytes file = PeImageBuilder::Build(kExports, options);
  PeExportTable table;
  ASSERT_EQ(ReadFile(file, table), PeStatus::kOk);
  EXPECT_EQ(table.headers.kind, GetParam() ? PeHeaders::Kind::kPe32Plus : PeHeaders::Kind::kPe32);
  EXPECT_EQ(table.headers.machine, GetParam() ? kMachineX64 : kMachineX86);
  EXPECT_EQ(table.moduleName, "test.dll");
  EXPECT_THAT(table.exports,
              ElementsAre(FieldsAre("AddNumbers", 5u, 0x2010u, ""), FieldsAre("MakeGreeting", 7u, 0x2040u, ""),
                          FieldsAre("Alias", 7u, 0x2040u, ""), FieldsAre("Sleep", 9u, ::testing::_, "KERNEL32.Sleep"),
                          FieldsAre("", 8u, 0x2080u, "")));
  ASSERT_NE(FindExport(table, "MakeGreeting"), nullptr);
  EXPECT_EQ(FindExport(table, "MakeGreeting")->ordinal, 7u);
  // Lookup is case-sensitive, and an empty name must not match the export that has no name.
  EXPECT_EQ(FindExport(table, "makegreeting"), nullptr);
  EXPECT_EQ(FindExport(table, ""), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Pe32AndPe32Plus, PeKinds, ::testing::Bool());

// The same reader over a loaded image: headers at the base, the section at its RVA.
TEST(PeExports, ReadsALoadedImageThroughItsRvas) {
  Bytes file = PeImageBuilder::Build(kExports);
  Bytes loaded(0x3000, 0);
  std::copy(file.begin(), file.begin() + PeImageBuilder::kExportFileOffset, loaded.begin());
  std::copy(file.begin() + PeImageBuilder::kExportFileOffset, file.end(), loaded.begin() + PeImageBuilder::kExportRva);
  PeExportTable fromFile;
  PeExportTable fromMemory;
  ASSERT_EQ(ReadFile(file, fromFile), PeStatus::kOk);
  MemoryImageBytes image(loaded.data(), loaded.size());
  ASSERT_EQ(ReadPeExports(image, fromMemory), PeStatus::kOk);
  ASSERT_EQ(fromMemory.exports.size(), fromFile.exports.size());
  for (std::size_t i = 0; i < fromFile.exports.size(); ++i) {
    EXPECT_EQ(fromMemory.exports[i].name, fromFile.exports[i].name);
    EXPECT_EQ(fromMemory.exports[i].ordinal, fromFile.exports[i].ordinal);
    EXPECT_EQ(fromMemory.exports[i].forwarder, fromFile.exports[i].forwarder);
  }
  // The memory image ends where it was said to end.
  MemoryImageBytes cut(loaded.data(), PeImageBuilder::kExportRva + 20);
  EXPECT_EQ(ReadPeExports(cut, fromMemory), PeStatus::kMalformed);
}

TEST(PeExports, NoExportDirectoryIsAnEmptyList) {
  Bytes file = PeImageBuilder::Build(kExports);
  // These offsets are for PE32, the builder's default, where the directories start 96 bytes into
  // the optional header. The directory's RVA stays set, so a zero size alone must count as having
  // no exports.
  Put32(file, 0x80 + 24 + 96 + 4, 0);  // export directory size
  PeExportTable table;
  EXPECT_EQ(ReadFile(file, table), PeStatus::kOk);
  EXPECT_TRUE(table.exports.empty());
}

TEST(PeExports, RefusesWhatIsNoPeImage) {
  // One table serves all four attempts, so the final check shows that no refusal left entries
  // behind.
  PeExportTable table;
  Bytes empty;
  EXPECT_EQ(ReadFile(empty, table), PeStatus::kNotPe);
  Bytes text = {'[', 'D', 'L', 'L', '0', ']'};
  EXPECT_EQ(ReadFile(text, table), PeStatus::kNotPe);
  Bytes file = PeImageBuilder::Build(kExports);
  file[0x80] = 'N';  // PE signature
  EXPECT_EQ(ReadFile(file, table), PeStatus::kNotPe);
  file = PeImageBuilder::Build(kExports);
  file[0x80 + 24] = 0x07;  // optional header magic of neither kind
  EXPECT_EQ(ReadFile(file, table), PeStatus::kNotPe);
  EXPECT_TRUE(table.exports.empty());
}

// Hostile values point outside the image or past the limits: refused, nothing read beyond.
TEST(PeExports, RefusesHostileExportTables) {
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  };
  // Each case changes one field of a fresh file, so the refusal can only come from that field.
  // Some values also test for 32-bit wraparound: a name table at 0xFFFFFFFE with four 4-byte
  // entries would end at 0x0E if the sum were cut to 32 bits, and so seem to fit.
  const Case cases[] = {
      {"address table outside the image", DirectoryField(28), 0x7FFFFFF0},
      {"name table outside the image", DirectoryField(32), 0xFFFFFFFE},
      {"ordinal table outside the image", DirectoryField(36), 0x00100000},
      {"more functions than ordinals can name", DirectoryField(20), kMaxExportFunctions + 1},
      {"more names than ordinals", DirectoryField(24), 0xFFFFFFFF},
      {"directory outside the image", 0x80 + 24 + 96, 0x00FFFFF0},
  };
  for (const Case& c : cases) {
    Bytes file = PeImageBuilder::Build(kExports);
    Put32(file, c.at, c.value);
    PeExportTable table;
    EXPECT_EQ(ReadFile(file, table), PeStatus::kMalformed) << c.what;
  }
}

// With one slot, 0 is the only valid index. The patched byte is the low half of the first ordinal
// entry, at 40 + 4 + 4 = 48 in the section, and turns it into 1.
TEST(PeExports, RefusesANameOrdinalPastTheAddressTable) {
  Bytes file = PeImageBuilder::Build({{"Only", 0, 0x2000, ""}});
  PeExportTable table;
  ASSERT_EQ(ReadFile(file, table), PeStatus::kOk);
  // The ordinal table follows the address table (1 entry) and the name table (1 entry).
  file[PeImageBuilder::kExportFileOffset + 40 + 4 + 4] = 1;
  EXPECT_EQ(ReadFile(file, table), PeStatus::kMalformed);
}

// The module name before it keeps its terminator at offset 58, so only the export's own name is
// unterminated.
TEST(PeExports, RefusesANameThatRunsOffItsSection) {
  Bytes file = PeImageBuilder::Build({{"Only", 0, 0x2000, ""}});
  PeExportTable table;
  ASSERT_EQ(ReadFile(file, table), PeStatus::kOk);
  ASSERT_EQ(table.exports.at(0).name, "Only");
  // The name is the last text of the section (after the module name, at 59): no zero
  // from there to the section's end.
  for (std::size_t i = PeImageBuilder::kExportFileOffset + 59; i < file.size(); ++i) file[i] = 'x';
  EXPECT_EQ(ReadFile(file, table), PeStatus::kMalformed);
}

// Every prefix of a valid file: refused, or read exactly as the whole file (never garbage).
TEST(PeExports, EveryTruncationIsRefusedOrReadWhole) {
  for (bool plus : {false, true}) {
    PeBuildOptions options;
    options.plus = plus;
    Bytes file = PeImageBuilder::Build(kExports, options);
    PeExportTable whole;
    ASSERT_EQ(ReadFile(file, whole), PeStatus::kOk);
    std::size_t refused = 0;
    // The headers go on claiming the full section size, however short the prefix is.
    for (std::size_t size = 0; size < file.size(); ++size) {
      Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
      PeExportTable table;
      if (ReadFile(prefix, table) != PeStatus::kOk) {
        ++refused;
        continue;
      }
      // This stops the test before the loop below can index past a shorter table.
      ASSERT_EQ(table.exports.size(), whole.exports.size()) << size;
      for (std::size_t i = 0; i < whole.exports.size(); ++i) {
        EXPECT_EQ(table.exports[i].name, whole.exports[i].name) << size;
        EXPECT_EQ(table.exports[i].forwarder, whole.exports[i].forwarder) << size;
      }
    }
    // Cutting into the export data refuses the file; cutting only the section's padding
    // after the last text does not.
    EXPECT_GT(refused, PeImageBuilder::kExportFileOffset);
    EXPECT_LT(refused, file.size());
  }
}

TEST(ExportNames, DecorationsAndSimilarNames) {
  struct Case {
    const char* name;
    bool decorated;
    unsigned bytes;
    const char* core;
  };
  const Case cases[] = {
      {"AddNumbers@8", true, 8, "AddNumbers"},
      {"_AddNumbers@8", true, 8, "AddNumbers"},
      {"@Fast@12", true, 12, "Fast"},
      {"Plain", false, 0, "Plain"},
      {"_cdecl", false, 0, "cdecl"},
      {"Mail@home", false, 0, "Mail@home"},
      {"@", false, 0, "@"},
      {"Func@", false, 0, "Func@"},
      {"Func@0", true, 0, "Func"},
      {"Func@1234567", false, 0, "Func"},
  };
  for (const Case& c : cases) {
    unsigned bytes = 99;
    EXPECT_EQ(DecorationByteCount(c.name, bytes), c.decorated) << c.name;
    if (c.decorated) {
      EXPECT_EQ(bytes, c.bytes) << c.name;
    }
    EXPECT_EQ(UndecoratedName(c.name), c.core) << c.name;
  }

  Bytes file = PeImageBuilder::Build({{"_AddNumbers@8", 0, 0x2000, ""},
                                      {"addnumbers", 1, 0x2010, ""},
                                      {"AddNumbers", 2, 0x2020, ""},
                                      {"AddNumbersEx", 3, 0x2030, ""}});
  PeExportTable table;
  ASSERT_EQ(ReadFile(file, table), PeStatus::kOk);
  std::vector<std::string> names;
  for (const PeExport* e : SimilarExports(table, "AddNumbers")) names.push_back(e->name);
  EXPECT_THAT(names, ElementsAre("_AddNumbers@8", "addnumbers"));
  names.clear();
  for (const PeExport* e : SimilarExports(table, "ADDNUMBERS@8")) names.push_back(e->name);
  EXPECT_THAT(names, ElementsAre("_AddNumbers@8", "addnumbers", "AddNumbers"));
}

}  // namespace

namespace {

// Export names of 4,096 bytes, every one pointing at the same text: a small file whose
// names add up to count * 4,096 bytes.
Bytes SharedNames(std::size_t count, const std::string& extraName, const std::string& forwarder) {
  std::vector<PeBuildExport> exports;
  for (std::size_t i = 0; i < count; ++i)
    exports.push_back({std::string(kMaxExportNameLength, 'n'), static_cast<std::uint32_t>(i), 0x2000, ""});
  const auto next = static_cast<std::uint32_t>(count);
  if (!extraName.empty()) exports.push_back({extraName, next, 0x2000, ""});
  if (!forwarder.empty()) exports.push_back({"", next + 1, 0, forwarder});
  PeBuildOptions options;
  options.shareTexts = true;
  return PeImageBuilder::Build(exports, options);
}

}  // namespace

// The loader's bound: 96 sections are read (the export through the last of them), 97 are
// refused before any is laid out, and so is the PE format's largest count.
TEST(PeExports, SectionCountUpToTheLoadersBound) {
  struct Case {
    std::uint32_t sections;
    PeStatus status;
  };
  for (const Case& c : {Case{1, PeStatus::kOk}, Case{kMaxSectionCount, PeStatus::kOk},
                        Case{kMaxSectionCount + 1u, PeStatus::kTooManySections}}) {
    Bytes file = PeImageBuilder::BuildWithSections(c.sections);
    PeExportTable table;
    EXPECT_EQ(ReadFile(file, table), c.status) << c.sections;
    EXPECT_EQ(table.headers.sectionCount, c.sections);
    if (c.status == PeStatus::kOk) {
      EXPECT_THAT(table.exports, ElementsAre(FieldsAre("Last", 1u, 0x1000u, ""))) << c.sections;
    }
  }
  Bytes file = PeImageBuilder::BuildWithSections(kMaxSectionCount);
  file[0x40 + 4 + 2] = 0xFF;
  file[0x40 + 4 + 3] = 0xFF;
  PeExportTable table;
  EXPECT_EQ(ReadFile(file, table), PeStatus::kTooManySections);
  PeHeaders headers;
  EXPECT_EQ(ReadPeHeaders(MemoryImageBytes(file.data(), file.size()), headers), PeStatus::kTooManySections);
  EXPECT_EQ(headers.sectionCount, 0xFFFF);
}

// Names and forwarders count together: exactly the bound is read, one byte more refused,
// whether a name or a forwarder brings it.
TEST(PeExports, ExportTextsUpToTheirBound) {
  const std::size_t atBound = kMaxExportTextBytes / kMaxExportNameLength;
  ASSERT_EQ(atBound * kMaxExportNameLength, kMaxExportTextBytes);
  struct Case {
    const char* what;
    std::size_t names;
    std::string extraName;
    std::string forwarder;
    PeStatus status;
  };
  const Case cases[] = {
      {"at the bound", atBound, "", "", PeStatus::kOk},
      {"one name byte past it", atBound, "x", "", PeStatus::kExportNamesTooLong},
      {"a forwarder past it", atBound, "", "K.F", PeStatus::kExportNamesTooLong},
      {"a forwarder that fills it", atBound - 1, std::string(kMaxExportNameLength - 3, 'y'), "K.F", PeStatus::kOk},
  };
  for (const Case& c : cases) {
    Bytes file = SharedNames(c.names, c.extraName, c.forwarder);
    ASSERT_LT(file.size(), 1u << 20) << c.what;
    PeExportTable table;
    EXPECT_EQ(ReadFile(file, table), c.status) << c.what;
    if (c.status == PeStatus::kOk) {
      EXPECT_GE(table.exports.size(), c.names) << c.what;
    } else {
      EXPECT_TRUE(table.exports.empty()) << c.what;
    }
  }
}
