#include "image/ImageBytes.h"

#include <cstring>

#include "image/ByteOrder.h"
#include "image/PeHeaders.h"

namespace {

// RVAs are 32-bit: no image has a byte past this.
constexpr std::uint64_t kRvaSpaceEnd = std::uint64_t{1} << 32;

// A file's bytes by offset: how the headers are read before the sections are known.
class RawFileBytes final : public ImageBytes {
 public:
  RawFileBytes(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  bool Read(std::uint32_t rva, void* out, std::size_t count) const override {
    if (rva > size_ || count > size_ - rva) return false;
    if (count) std::memcpy(out, data_ + rva, count);
    return true;
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
};

}  // namespace

bool MemoryImageBytes::Read(std::uint32_t rva, void* out, std::size_t count) const {
  if (rva > size_ || count > size_ - rva || std::uint64_t{rva} + count > kRvaSpaceEnd) return false;
  if (count) std::memcpy(out, base_ + rva, count);
  return true;
}

PeFileBytes::PeFileBytes(const unsigned char* data, std::size_t size) : data_(data), size_(data ? size : 0) {
  RawFileBytes raw(data_, size_);
  PeHeaders headers;
  // Headers that cannot be read leave nothing readable: the file is no image.
  if (ReadPeHeaders(raw, headers) != PeStatus::kOk) return;
  // The headers always take in the section table, whatever SizeOfHeaders claims.
  const std::uint64_t tableEnd = std::uint64_t{headers.sectionTable} + std::uint64_t{headers.sectionCount} * kSectionHeaderSize;
  headerSize_ = headers.sizeOfHeaders;
  if (tableEnd > headerSize_) headerSize_ = tableEnd > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(tableEnd);
  for (std::uint32_t i = 0; i < headers.sectionCount; ++i) {
    unsigned char header[kSectionHeaderSize];
    const std::uint64_t at = headers.sectionTable + std::uint64_t{i} * kSectionHeaderSize;
    if (at > UINT32_MAX || !raw.Read(static_cast<std::uint32_t>(at), header, sizeof header)) break;
    const std::uint32_t virtualSize = Le32(header + 8);
    const std::uint32_t rawSize = Le32(header + 16);
    Section section{Le32(header + 12), rawSize, Le32(header + 20)};
    // A virtual size of 0 means the raw size (as object files and some linkers leave it).
    if (virtualSize != 0 && virtualSize < rawSize) section.size = virtualSize;
    if (section.size != 0) sections_.push_back(section);
  }
}

bool PeFileBytes::ReadAt(std::uint64_t offset, void* out, std::size_t count) const {
  if (offset > size_ || count > size_ - offset) return false;
  if (count) std::memcpy(out, data_ + offset, count);
  return true;
}

// Byte by byte, as a loader lays the file out: a byte of the headers (at RVA 0) comes from
// the same offset of the file, any other from the first section (in table order) that holds
// it. A range may so run over several pieces; it is copied a piece at a time.
bool PeFileBytes::Read(std::uint32_t rva, void* out, std::size_t count) const {
  auto* target = static_cast<unsigned char*>(out);
  std::uint64_t at = rva;
  const std::uint64_t end = at + count;
  if (end > kRvaSpaceEnd) return false;
  while (at < end) {
    std::uint64_t fileOffset = 0;
    std::uint64_t pieceEnd = 0;
    if (at < headerSize_) {
      fileOffset = at;
      pieceEnd = headerSize_;
    } else {
      std::size_t i = 0;
      while (i < sections_.size() &&
             !(at >= sections_[i].rva && at < std::uint64_t{sections_[i].rva} + sections_[i].size))
        ++i;
      if (i == sections_.size()) return false;
      const Section& section = sections_[i];
      fileOffset = std::uint64_t{section.fileOffset} + (at - section.rva);
      pieceEnd = std::uint64_t{section.rva} + section.size;
      // An earlier section that starts inside this one takes its bytes from there on.
      for (std::size_t j = 0; j < i; ++j)
        if (sections_[j].rva > at && sections_[j].rva < pieceEnd) pieceEnd = sections_[j].rva;
    }
    const std::uint64_t length = (end < pieceEnd ? end : pieceEnd) - at;
    if (!ReadAt(fileOffset, target, static_cast<std::size_t>(length))) return false;
    target += length;
    at += length;
  }
  return true;
}
