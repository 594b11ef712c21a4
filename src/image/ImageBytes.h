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
// other RVA is found in the section whose raw data holds it. Bytes that a loader would
// zero-fill past a section's raw data are not readable here.
class PeFileBytes final : public ImageBytes {
 public:
  PeFileBytes(const unsigned char* data, std::size_t size);
  bool Read(std::uint32_t rva, void* out, std::size_t count) const override;

 private:
  struct Section {
    std::uint32_t rva;
    std::uint32_t size;  // the part of the section that its raw data holds
    std::uint32_t fileOffset;
  };
  bool ReadAt(std::uint64_t offset, void* out, std::size_t count) const;

  const unsigned char* data_;
  std::size_t size_;
  std::uint32_t headerSize_ = 0;
  std::vector<Section> sections_;
};
