#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The bytes of a module image by relative virtual address (RVA), however the image is held:
// a file read into memory (sections found through the section table) or an image that the
// system has loaded (an RVA is an offset from its base). The export reader reads through
// this alone, so it never needs the module loaded and never reads past what it was given.
class ImageBytes {
 public:
  virtual ~ImageBytes() = default;
  // Copies count bytes at rva into out; false, and out unspecified, when any of them lies
  // outside what the image holds.
  virtual bool Read(std::uint32_t rva, void* out, std::size_t count) const = 0;
};

// An image that the system has loaded: size bytes from base, as its SizeOfImage says.
class MemoryImageBytes final : public ImageBytes {
 public:
  MemoryImageBytes(const void* base, std::size_t size)
      : base_(static_cast<const unsigned char*>(base)), size_(base ? size : 0) {}
  bool Read(std::uint32_t rva, void* out, std::size_t count) const override;

 private:
  const unsigned char* base_;
  std::size_t size_;
};

// A module file's bytes (not owned; they must outlive this). The headers lie at RVA 0; any
// other RVA is found in the first section (in table order) whose raw data holds it. Bytes
// that a loader would zero-fill past a section's raw data are not readable here. The
// sections are laid out once, into pieces sorted by RVA: a read finds its piece by binary
// search, however many reads the export reader makes.
class PeFileBytes final : public ImageBytes {
 public:
  PeFileBytes(const unsigned char* data, std::size_t size);
  bool Read(std::uint32_t rva, void* out, std::size_t count) const override;

 private:
  // RVAs [rva, end) that come from the file at fileOffset on; disjoint, sorted by rva.
  struct Piece {
    std::uint64_t rva;
    std::uint64_t end;
    std::uint64_t fileOffset;
  };
  bool ReadAt(std::uint64_t offset, void* out, std::size_t count) const;

  const unsigned char* data_;
  std::size_t size_;
  std::uint32_t headerSize_ = 0;
  std::vector<Piece> pieces_;
};
