// The export reader on arbitrary bytes, as a file and as a loaded image, against a naive
// second reading that shares none of its code.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "fuzz/PeExportOracle.h"
#include "image/ImageBytes.h"
#include "image/PeExports.h"

namespace {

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
