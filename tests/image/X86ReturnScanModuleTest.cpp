// The return-instruction scan over functions a compiler built: every export of a module built
// at -O0 and at -O2, compared with the decoration the compiler gave it (name@N removes N
// bytes; a cdecl name removes none). The scan may give up on a body it cannot walk, but it
// must never give a wrong count.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/ExportNames.h"
#include "image/ImageBytes.h"
#include "image/PeExports.h"
#include "image/X86ReturnScan.h"

namespace {

std::string FileBytes(const std::string& path) {
  std::string bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  char chunk[16384];
  std::size_t count = 0;
  while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, count);
  std::fclose(file);
  return bytes;
}

TEST(X86ReturnScan, AgreesWithTheCompilersDecorations) {
  for (const char* module : {ZELK_ARITIES_O0, ZELK_ARITIES_O2}) {
    const std::string bytes = FileBytes(module);
    ASSERT_FALSE(bytes.empty()) << module;
    PeFileBytes image(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    PeExportTable table;
    ASSERT_EQ(ReadPeExports(image, table), PeStatus::kOk) << module;
    ASSERT_EQ(table.exports.size(), 12u) << module;
    std::size_t read = 0;
    for (const PeExport& entry : table.exports) {
      unsigned expected = 0;
      if (!DecorationByteCount(entry.name, expected)) {
        ASSERT_EQ(entry.name.compare(0, 5, "Cdecl"), 0) << entry.name;
        expected = 0;
      }
      unsigned found = 0xDEAD;
      if (!FindReturnBytes(image, entry.rva, found)) continue;
      ++read;
      EXPECT_EQ(found, expected) << module << " " << entry.name;
    }
    // Straight-line bodies at least: most exports are read.
    EXPECT_GE(read, table.exports.size() * 2 / 3) << module;
  }
}

}  // namespace
