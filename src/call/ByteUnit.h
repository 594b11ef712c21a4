#pragma once
#include <cstdint>
#include <string>

// A count of bytes written back in larger units, so that an installer condition can compare
// it: conditions hold 32-bit integers, and free space or memory in bytes does not fit. The
// unit follows the type word after a colon: "u64:MiB" (a layout field), "POINTER:GiB" (an
// argument's cell). The one place that names the units.
enum class ByteUnit {
  kBytes,  // no unit: the number as it stands
  kKiB,    // 1024 bytes
  kMiB,    // 1024 KiB
  kGiB,    // 1024 MiB
};

// "KiB, MiB or GiB", for messages.
constexpr const char* kByteUnitNames = "KiB, MiB or GiB";

// The unit of a word, compared exactly ("MiB"; not "MB" or "mib"); false for any other word.
bool ByteUnitOf(const std::string& word, ByteUnit& unit);
// ":MiB" as the type word writes it; empty for kBytes.
std::string ByteUnitSuffix(ByteUnit unit);
std::uint64_t BytesPerUnit(ByteUnit unit);

// A type word split at its first colon: "u64:MiB" into "u64" and "MiB". False when the word
// has no colon (base is the word, unitWord empty).
bool SplitUnitSuffix(const std::string& word, std::string& base, std::string& unitWord);

// Bytes to units, rounded down (toward minus infinity for a signed count: -1 byte is -1 KiB).
std::uint64_t UnsignedUnitsOfBytes(std::uint64_t bytes, ByteUnit unit);
std::int64_t SignedUnitsOfBytes(std::int64_t bytes, ByteUnit unit);
// Units to bytes; false when the product leaves the 64-bit range of its kind.
bool UnsignedBytesOfUnits(std::uint64_t units, ByteUnit unit, std::uint64_t& bytes);
bool SignedBytesOfUnits(std::int64_t units, ByteUnit unit, std::int64_t& bytes);
