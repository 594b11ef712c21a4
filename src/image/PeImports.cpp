#include "image/PeImports.h"

#include "image/ImageBytes.h"

namespace {

// An import descriptor: five 32-bit fields, the fourth the RVA of the module's name; a
// descriptor of zeros ends the directory.
constexpr std::uint32_t kDescriptorSize = 20;
constexpr std::uint32_t kNameAt = 12;

bool ReadName(const ImageBytes& image, std::uint32_t rva, std::string& name) {
  name.clear();
  for (std::size_t i = 0; i <= kMaxImportNameLength; ++i) {
    char c = 0;
    if (rva + i > UINT32_MAX || !image.Read(static_cast<std::uint32_t>(rva + i), &c, 1)) return false;
    if (c == '\0') return !name.empty();
    name += c;
  }
  return false;
}

}  // namespace

PeStatus ReadPeImportNames(const ImageBytes& image, const PeHeaders& headers, std::vector<std::string>& names) {
  names.clear();
  if (headers.importRva == 0) return PeStatus::kOk;
  for (std::uint64_t at = headers.importRva;; at += kDescriptorSize) {
    unsigned char descriptor[kDescriptorSize];
    if (at + kDescriptorSize > UINT32_MAX || !image.Read(static_cast<std::uint32_t>(at), descriptor, sizeof descriptor))
      return PeStatus::kMalformed;
    bool empty = true;
    for (unsigned char byte : descriptor) empty = empty && byte == 0;
    if (empty) return PeStatus::kOk;
    if (names.size() == kMaxImportedModules) return PeStatus::kMalformed;
    const std::uint32_t nameRva = descriptor[kNameAt] | descriptor[kNameAt + 1] << 8 | descriptor[kNameAt + 2] << 16 |
                                  static_cast<std::uint32_t>(descriptor[kNameAt + 3]) << 24;
    std::string name;
    if (!ReadName(image, nameRva, name)) return PeStatus::kMalformed;
    names.push_back(name);
  }
}
