// Number parsing against the C library's strtoll/strtoul on the same digits.
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "call/NumberText.h"
#include "fuzz/ScanOracle.h"

namespace {

// ParseHex: the hexadecimal digits up to the first other character, of which the last eight
// (ParseHex64: sixteen) count; read by the C library, sharing nothing with the module's digit
// tables.
std::uint64_t ExpectedHex(const char* text, std::size_t digits) {
  std::size_t run = 0;
  while (std::isxdigit(static_cast<unsigned char>(text[run]))) ++run;
  std::size_t first = run > digits ? run - digits : 0;
  std::string last(text + first, run - first);
  return last.empty() ? 0u : static_cast<std::uint64_t>(std::strtoull(last.c_str(), nullptr, 16));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = EntryText(data, size);
  const char* p = text.c_str();

  FUZZ_CHECK(static_cast<std::uint32_t>(ParseHex(p)) == ExpectedHex(p, 8));
  FUZZ_CHECK(static_cast<std::uint64_t>(ParseHex64(p)) == ExpectedHex(p, 16));
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    FUZZ_CHECK(static_cast<std::uint32_t>(ParseNumber(p)) == ExpectedHex(p + 2, 8));
    FUZZ_CHECK(static_cast<std::uint64_t>(ParseNumber64(p)) == ExpectedHex(p + 2, 16));
    return 0;
  }
  // Decimal: strtoll reads the same white space, sign and digits; where it cannot overflow
  // (at most 18 digits), the results must be its value modulo 2^32 and 2^64.
  const char* digits = p;
  while (std::isspace(static_cast<unsigned char>(*digits))) ++digits;
  if (*digits == '+' || *digits == '-') ++digits;
  std::size_t run = 0;
  while (digits[run] >= '0' && digits[run] <= '9') ++run;
  if (run <= 18) {
    long long expected = std::strtoll(p, nullptr, 10);
    FUZZ_CHECK(static_cast<std::uint32_t>(ParseNumber(p)) ==
               static_cast<std::uint32_t>(static_cast<unsigned long long>(expected)));
    FUZZ_CHECK(static_cast<std::uint64_t>(ParseNumber64(p)) == static_cast<unsigned long long>(expected));
  }
  return 0;
}
