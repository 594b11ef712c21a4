#include "image/PeHeaders.h"

#include "image/ByteOrder.h"
#include "image/ImageBytes.h"

namespace {

constexpr std::uint16_t kDosMagic = 0x5A4D;         // "MZ"
constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint16_t kMagicPe32 = 0x010B;
constexpr std::uint16_t kMagicPe32Plus = 0x020B;
constexpr std::uint32_t kFileHeaderSize = 20;

// Offsets within the optional header.
constexpr std::uint32_t kSizeOfImageAt = 56;
constexpr std::uint32_t kSizeOfHeadersAt = 60;
constexpr std::uint32_t kDirectoryCountAt32 = 92;
constexpr std::uint32_t kDirectoryCountAt64 = 108;

// The position is 64 bits wide so that a sum past UINT32_MAX is refused here instead of wrapping
// round to a low RVA.
bool Read16(const ImageBytes& image, std::uint64_t rva, std::uint16_t& value) {
  unsigned char bytes[2];
  if (rva > UINT32_MAX || !image.Read(static_cast<std::uint32_t>(rva), bytes, 2)) return false;
  value = Le16(bytes);
  return true;
}

bool Read32(const ImageBytes& image, std::uint64_t rva, std::uint32_t& value) {
  unsigned char bytes[4];
  if (rva > UINT32_MAX || !image.Read(static_cast<std::uint32_t>(rva), bytes, 4)) return false;
  value = Le32(bytes);
  return true;
}

}  // namespace

PeStatus ReadPeHeaders(const ImageBytes& image, PeHeaders& headers) {
  headers = PeHeaders();
  std::uint16_t dosMagic = 0;
  std::uint32_t ntAt = 0;
  std::uint32_t signature = 0;
  if (!Read16(image, 0, dosMagic) || dosMagic != kDosMagic) return PeStatus::kNotPe;
  if (!Read32(image, 0x3C, ntAt) || !Read32(image, ntAt, signature) || signature != kPeSignature)
    return PeStatus::kNotPe;

  const std::uint64_t fileHeader = std::uint64_t{ntAt} + 4;
  const std::uint64_t optional = fileHeader + kFileHeaderSize;
  std::uint16_t optionalSize = 0;
  std::uint16_t magic = 0;
  if (!Read16(image, fileHeader, headers.machine) || !Read16(image, fileHeader + 2, headers.sectionCount) ||
      !Read16(image, fileHeader + 16, optionalSize) || !Read16(image, optional, magic))
    return PeStatus::kMalformed;
  std::uint32_t countAt = 0;
  if (magic == kMagicPe32) {
    headers.kind = PeHeaders::Kind::kPe32;
    countAt = kDirectoryCountAt32;
  } else if (magic == kMagicPe32Plus) {
    headers.kind = PeHeaders::Kind::kPe32Plus;
    countAt = kDirectoryCountAt64;
  } else {
    return PeStatus::kNotPe;
  }
  const std::uint64_t sectionTable = optional + optionalSize;
  if (sectionTable > UINT32_MAX) return PeStatus::kMalformed;
  headers.sectionTable = static_cast<std::uint32_t>(sectionTable);

  std::uint32_t directoryCount = 0;
  if (optionalSize < countAt + 4 || !Read32(image, optional + kSizeOfImageAt, headers.sizeOfImage) ||
      !Read32(image, optional + kSizeOfHeadersAt, headers.sizeOfHeaders) ||
      !Read32(image, optional + countAt, directoryCount))
    return PeStatus::kMalformed;
  // The export directory is entry 0 of the data directories; a header too short to hold it
  // (or that counts none) has no exports.
  const std::uint32_t exportAt = countAt + 4;
  if (directoryCount >= 1 && optionalSize >= exportAt + 8) {
    if (!Read32(image, optional + exportAt, headers.exportRva) ||
        !Read32(image, optional + exportAt + 4, headers.exportSize))
      return PeStatus::kMalformed;
  }
  // The import directory is entry 1. Only a failed load asks for it: headers that cannot
  // give it still give the exports, so it counts as none then.
  const std::uint32_t importAt = exportAt + 8;
  if (directoryCount >= 2 && optionalSize >= importAt + 8 && !Read32(image, optional + importAt, headers.importRva))
    headers.importRva = 0;
  // Last, so that the headers are all read for a reader that wants to say why.
  if (headers.sectionCount > kMaxSectionCount) return PeStatus::kTooManySections;
  return PeStatus::kOk;
}
