// The export reader on arbitrary bytes, as a file and as a loaded image, against a naive
// second reading that shares none of its code; and the return scan from every export it
// finds, as the checker runs it on a package's modules.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "fuzz/PeExportOracle.h"
#include "image/ImageBytes.h"
#include "image/PeExports.h"
#include "image/X86ReturnScan.h"

namespace {

// A figure the return scan gives must stand in the code as a return instruction: C3 for 0,
// C2 followed by the figure's two bytes otherwise.
bool ReturnStandsIn(const unsigned char* code, std::size_t size, unsigned bytes) {
  for (std::size_t i = 0; i < size; ++i) {
    if (code[i] == 0xC3 && bytes == 0) return true;
    if (code[i] == 0xC2 && i + 2 < size && (code[i + 1] | code[i + 2] << 8) == static_cast<int>(bytes)) return true;
  }
  return false;
}

void ScanFrom(const ImageBytes& image, std::uint32_t rva) {
  // The code that the scan may read: the longest run from rva, halved from its limit down
  // to 16 bytes, that the image holds in one piece.
  unsigned char code[kMaxReturnScan];
  std::size_t size = kMaxReturnScan;
  while (size >= 16 && !image.Read(rva, code, size)) size /= 2;
  if (size < 16) size = 0;
  unsigned bytes = 0;
  const bool found = FindReturnBytes(image, rva, bytes);
  if (found) FUZZ_CHECK(bytes <= 0xFFFF && ReturnStandsIn(code, size, bytes));
  // A function that returns at once: the scan must read that return.
  if (size && code[0] == 0xC3) FUZZ_CHECK(found && bytes == 0);
  if (size && code[0] == 0xC2) FUZZ_CHECK(found && bytes == static_cast<unsigned>(code[1] | code[2] << 8));
}

void Compare(const ImageBytes& image, const std::uint8_t* data, std::size_t size, bool memory) {
  PeExportTable table;
  const bool ok = ReadPeExports(image, table) == PeStatus::kOk;
  const pe_oracle::Result expected = pe_oracle::Oracle(data, size, memory).Run();
  if (ok != expected.ok)
    std::fprintf(stderr, "%s image: reader %s, oracle %s\n", memory ? "memory" : "file", ok ? "reads" : "refuses",
                 expected.ok ? "reads" : "refuses");
  FUZZ_CHECK(ok == expected.ok);
  if (!ok) return;
  FUZZ_CHECK(table.headers.machine == expected.machine);
  FUZZ_CHECK((table.headers.kind == PeHeaders::Kind::kPe32Plus) == expected.plus);
  FUZZ_CHECK(table.moduleName == expected.moduleName);
  FUZZ_CHECK(table.exports.size() == expected.exports.size());
  for (std::size_t i = 0; i < table.exports.size(); ++i) {
    FUZZ_CHECK(table.exports[i].name == expected.exports[i].name);
    FUZZ_CHECK(table.exports[i].ordinal == expected.exports[i].ordinal);
    FUZZ_CHECK(table.exports[i].rva == expected.exports[i].rva);
    FUZZ_CHECK(table.exports[i].forwarder == expected.exports[i].forwarder);
    if (table.exports[i].forwarder.empty()) ScanFrom(image, table.exports[i].rva);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PeFileBytes file(data, size);
  Compare(file, data, size, false);
  MemoryImageBytes memory(data, size);
  Compare(memory, data, size, true);
  return 0;
}
