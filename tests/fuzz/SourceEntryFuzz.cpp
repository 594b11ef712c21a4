// The Source entry split against sscanf's "%[^','], %s"; a BinaryDefered path against the
// entry's text after its first comma, trimmed with the standard string operations.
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
    std::sscanf(entry.c_str(), "%259[^','], %259s", scanned.first, scanned.second);
    FUZZ_CHECK(source.kind == scanned.first);
    if (std::strcmp(scanned.first, "BinaryDefered") == 0) {
      static const char kSpace[] = " \t\n\v\f\r";
      std::string path = entry.substr(std::strlen(scanned.first));
      if (path.empty() || path[0] != ',') {
        path.clear();
      } else {
        path.erase(0, 1);
        std::size_t first = path.find_first_not_of(kSpace);
        std::size_t last = path.find_last_not_of(kSpace);
        path = first == std::string::npos ? std::string() : path.substr(first, last - first + 1);
      }
      FUZZ_CHECK(source.value == path.c_str());
    } else {
      FUZZ_CHECK(source.value == scanned.second);
    }
  }
  return 0;
}
