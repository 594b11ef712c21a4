// Return and argument entries against sscanf's "%[^','], %s" and "%[^','], %[^','], %s".
#include "call/EntryGrammar.h"
#include "fuzz/ScanOracle.h"

// Runs one fuzzed entry through both the return and the argument scanner, then checks each field;
// where the oracle applies, the fields must also equal what sscanf reads.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string entry = EntryText(data, size);

  ReturnFields returned = ScanReturnEntry(entry.c_str());
  CheckField(returned.property, entry);
  CheckField(returned.type, entry);
  ArgumentFields argument = ScanArgumentEntry(entry.c_str());
  CheckField(argument.direction, entry);
  CheckField(argument.value, entry);
  CheckField(argument.type, entry);
  // The set ends at a comma or a quote; type is not checked, as %s takes both.
  FUZZ_CHECK(std::strpbrk(argument.direction.c_str(), ",'") == nullptr);
  FUZZ_CHECK(std::strpbrk(argument.value.c_str(), ",'") == nullptr);

  if (OracleApplies(entry)) {
    ScannedFields scanned;
    std::sscanf(entry.c_str(), "%259[^','], %259s", scanned.first, scanned.second);
    FUZZ_CHECK(returned.property == scanned.first);
    FUZZ_CHECK(returned.type == scanned.second);
    // A fresh set: sscanf leaves fields after a failed match unwritten, so the first scan's text
    // would show through.
    ScannedFields fields;
    std::sscanf(entry.c_str(), "%259[^','], %259[^','], %259s", fields.first, fields.second, fields.third);
    FUZZ_CHECK(argument.direction == fields.first);
    FUZZ_CHECK(argument.value == fields.second);
    FUZZ_CHECK(argument.type == fields.third);
  }
  return 0;
}
