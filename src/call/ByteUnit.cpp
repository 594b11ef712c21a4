#include "call/ByteUnit.h"

namespace {

struct UnitName {
  const char* name;
  ByteUnit unit;
  std::uint64_t bytes;
};

constexpr UnitName kUnits[] = {
    {"KiB", ByteUnit::kKiB, std::uint64_t{1} << 10},
    {"MiB", ByteUnit::kMiB, std::uint64_t{1} << 20},
    {"GiB", ByteUnit::kGiB, std::uint64_t{1} << 30},
};

}  // namespace

bool ByteUnitOf(const std::string& word, ByteUnit& unit) {
  for (const UnitName& known : kUnits) {
    if (word == known.name) {
      unit = known.unit;
      return true;
    }
  }
  return false;
}

std::string ByteUnitSuffix(ByteUnit unit) {
  for (const UnitName& known : kUnits)
    if (known.unit == unit) return std::string(":") + known.name;
  return std::string();
}

std::uint64_t BytesPerUnit(ByteUnit unit) {
  for (const UnitName& known : kUnits)
    if (known.unit == unit) return known.bytes;
  return 1;
}

bool SplitUnitSuffix(const std::string& word, std::string& base, std::string& unitWord) {
  const std::size_t colon = word.find(':');
  base = word.substr(0, colon);
  unitWord = colon == std::string::npos ? std::string() : word.substr(colon + 1);
  return colon != std::string::npos;
}

std::uint64_t UnsignedUnitsOfBytes(std::uint64_t bytes, ByteUnit unit) { return bytes / BytesPerUnit(unit); }

std::int64_t SignedUnitsOfBytes(std::int64_t bytes, ByteUnit unit) {
  const std::int64_t per = static_cast<std::int64_t>(BytesPerUnit(unit));
  // C++ division truncates toward zero; a negative count with a remainder goes one further down.
  std::int64_t units = bytes / per;
  if (bytes % per != 0 && bytes < 0) --units;
  return units;
}

bool UnsignedBytesOfUnits(std::uint64_t units, ByteUnit unit, std::uint64_t& bytes) {
  const std::uint64_t per = BytesPerUnit(unit);
  if (units > UINT64_MAX / per) return false;
  bytes = units * per;
  return true;
}

bool SignedBytesOfUnits(std::int64_t units, ByteUnit unit, std::int64_t& bytes) {
  const std::int64_t per = static_cast<std::int64_t>(BytesPerUnit(unit));
  if (units > INT64_MAX / per || units < INT64_MIN / per) return false;
  bytes = units * per;
  return true;
}
