// The Source entry split against sscanf's "%[^','], %s".
#include "fuzz/ScanOracle.h"
#include "installer/SourceEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string entry = EntryText(data, size);
  SourceEntry source = SplitSourceEntry(entry.c_str());
  CheckField(source.kind, entry);
  CheckField(source.value, entry);
  FUZZ_CHECK(std::strpbrk(source.kind.c_str(), ",'") == nullptr);
  if (OracleApplies(entry)) {
    ScannedFields scanned;
    // For "a, b c" this reads "a" and "b", since %s stops at white space. An entry that is empty
    // or starts with a comma converts nothing, leaving both buffers as the empty strings they
    // began as.
    std::sscanf(entry.c_str(), "%259[^','], %259s", scanned.first, scanned.second);
    FUZZ_CHECK(source.kind == scanned.first);
    FUZZ_CHECK(source.value == scanned.second);
  }
  return 0;
}
