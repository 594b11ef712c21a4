#pragma once
#include <cstdint>

class ImageBytes;

// What the export reader and the file mapping need of a PE image's headers.
struct PeHeaders {
  enum class Kind { kPe32, kPe32Plus };
  Kind kind = Kind::kPe32;
  std::uint16_t machine = 0;       // 0x014C x86, 0x8664 x64
  std::uint32_t sectionTable = 0;  // RVA (= file offset) of the first section header
  std::uint16_t sectionCount = 0;
  std::uint32_t sizeOfHeaders = 0;
  std::uint32_t sizeOfImage = 0;
  std::uint32_t exportRva = 0;  // 0: no export directory
  std::uint32_t exportSize = 0;
  std::uint32_t importRva = 0;  // 0: imports nothing
};

enum class PeStatus {
  kOk,
  kNotPe,               // no MZ and PE signatures, or an optional header of neither kind
  kMalformed,           // the headers or the export data point outside the image or past the limits
  kTooManySections,     // more sections than kMaxSectionCount
  kExportNamesTooLong,  // export texts of more than kMaxExportTextBytes in all
};

// The PE format counts sections in 16 bits, but the system's loader refuses an image of more
// than 96; so does this reader (with every header field read), before a single section is
// laid out, so that a file of 65,535 section headers costs nothing.
constexpr std::uint16_t kMaxSectionCount = 96;

constexpr std::uint16_t kMachineX86 = 0x014C;
constexpr std::uint16_t kMachineX64 = 0x8664;
constexpr std::uint32_t kSectionHeaderSize = 40;

// Reads the headers at RVA 0 (in a file and a loaded image alike).
PeStatus ReadPeHeaders(const ImageBytes& image, PeHeaders& headers);
