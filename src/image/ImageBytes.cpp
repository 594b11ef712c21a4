#include "image/ImageBytes.h"

#include <algorithm>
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
  // Headers that cannot be read leave nothing readable: the file is no image. Too many
  // sections leave the headers alone readable, so that a reader learns why.
  const PeStatus status = ReadPeHeaders(raw, headers);
  if (status == PeStatus::kTooManySections)
    headerSize_ = headers.sizeOfHeaders > headers.sectionTable ? headers.sizeOfHeaders : headers.sectionTable;
  if (status != PeStatus::kOk) return;
  // The headers always take in the section table, whatever SizeOfHeaders claims.
  const std::uint64_t tableEnd =
      std::uint64_t{headers.sectionTable} + std::uint64_t{headers.sectionCount} * kSectionHeaderSize;
  headerSize_ = headers.sizeOfHeaders;
  if (tableEnd > headerSize_) headerSize_ = tableEnd > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(tableEnd);
  struct Section {
    std::uint64_t rva;
    std::uint64_t end;
    std::uint64_t fileOffset;
  };
  std::vector<Section> sections;  // in table order; at most kMaxSectionCount
  std::vector<std::uint64_t> bounds;
  for (std::uint32_t i = 0; i < headers.sectionCount; ++i) {
    unsigned char header[kSectionHeaderSize];
    const std::uint64_t at = headers.sectionTable + std::uint64_t{i} * kSectionHeaderSize;
    if (at > UINT32_MAX || !raw.Read(static_cast<std::uint32_t>(at), header, sizeof header)) break;
    const std::uint32_t virtualSize = Le32(header + 8);
    std::uint32_t size = Le32(header + 16);
    // A virtual size of 0 means the raw size (as object files and some linkers leave it).
    if (virtualSize != 0 && virtualSize < size) size = virtualSize;
    if (size == 0) continue;
    const std::uint64_t rva = Le32(header + 12);
    sections.push_back(Section{rva, rva + size, Le32(header + 20)});
    bounds.push_back(rva);
    bounds.push_back(rva + size);
  }
  // Between two neighbouring section starts or ends, every byte comes from the same section:
  // the first in table order that holds the span.
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  std::size_t previousOwner = sections.size();
  for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
    const std::uint64_t from = bounds[k];
    std::size_t owner = 0;
    while (owner < sections.size() && !(from >= sections[owner].rva && from < sections[owner].end)) ++owner;
    if (owner == sections.size()) {
      previousOwner = owner;
      continue;
    }
    if (owner == previousOwner && pieces_.back().end == from) {
      pieces_.back().end = bounds[k + 1];
    } else {
      pieces_.push_back(Piece{from, bounds[k + 1], sections[owner].fileOffset + (from - sections[owner].rva)});
    }
    previousOwner = owner;
  }
}

bool PeFileBytes::ReadAt(std::uint64_t offset, void* out, std::size_t count) const {
  if (offset > size_ || count > size_ - offset) return false;
  if (count) std::memcpy(out, data_ + offset, count);
  return true;
}

// As a loader lays the file out: a byte of the headers (at RVA 0) comes from the same offset
// of the file, any other from its piece. A range may run over several pieces; it is copied
// a piece at a time.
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
      // The last piece that starts at or before the byte, if it reaches that far.
      auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), at,
                                    [](std::uint64_t value, const Piece& p) { return value < p.rva; });
      if (piece == pieces_.begin() || at >= (--piece)->end) return false;
      fileOffset = piece->fileOffset + (at - piece->rva);
      pieceEnd = piece->end;
    }
    const std::uint64_t length = (end < pieceEnd ? end : pieceEnd) - at;
    if (!ReadAt(fileOffset, target, static_cast<std::size_t>(length))) return false;
    target += length;
    at += length;
  }
  return true;
}
