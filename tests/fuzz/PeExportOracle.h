#pragma once
// A second, deliberately naive reading of a PE file's exports for the export reader's fuzz
// target: every byte is looked up on its own, every field is assembled from such bytes, and
// nothing of the reader's code or tables is used. Either reading may refuse a file; when
// both read it they must agree on every export.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pe_oracle {

struct Export {
  std::string name;
  std::uint32_t ordinal;
  std::uint32_t rva;
  std::string forwarder;
};

// While ok is false the other fields may be partly filled, since Run returns the same object from
// the point where it gave up.
struct Result {
  bool ok = false;
  std::uint16_t machine = 0;
  bool plus = false;
  std::string moduleName;
  std::vector<Export> exports;
};

class Oracle {
 public:
  // memoryImage: the bytes are a loaded image (RVA = offset); else a file to be laid out.
  Oracle(const std::uint8_t* data, std::size_t size, bool memoryImage)
      : data_(data), size_(size), memory_(memoryImage) {}

  Result Run() {
    Result result;
    if (!memory_ && !LayOut()) return result;
    Headers h;
    if (!HeadersAt(h, [&](std::uint64_t at) { return Byte(at); })) return result;
    result.machine = h.machine;
    result.plus = h.plus;
    if (h.exportRva == 0 || h.exportSize == 0) {
      result.ok = true;
      return result;
    }
    auto field = [&](std::uint64_t offset) { return U32(h.exportRva + offset); };
    for (int i = 0; i < 40; ++i)
      if (!Byte(std::uint64_t{h.exportRva} + i)) return result;
    const std::uint32_t nameRva = *field(12), base = *field(16), nFunctions = *field(20), nNames = *field(24);
    const std::uint32_t functionsAt = *field(28), namesAt = *field(32), ordinalsAt = *field(36);
    if (nFunctions > 65536 || nNames > 65536) return result;
    if (nameRva != 0) {
      auto text = Text(nameRva);
      if (text) result.moduleName = *text;
    }
    std::vector<std::uint32_t> functions;
    for (std::uint32_t i = 0; i < nFunctions; ++i) {
      auto f = U32(std::uint64_t{functionsAt} + 4ull * i);
      if (!f) return result;
      functions.push_back(*f);
    }
    const std::uint64_t dirStart = h.exportRva, dirEnd = dirStart + h.exportSize;
    std::vector<bool> hasName(nFunctions);
    // Names and forwarders together: at most 16 MiB, terminators not counted.
    std::uint64_t textBytes = 0;
    auto within = [&](const std::string& text) { return (textBytes += text.size()) <= (16u << 20); };
    auto describe = [&](std::uint32_t index, Export& e) -> bool {
      e.ordinal = static_cast<std::uint32_t>(base + index);
      e.rva = functions[index];
      if (e.rva >= dirStart && e.rva < dirEnd) {
        auto text = Text(e.rva);
        if (!text || !within(*text)) return false;
        e.forwarder = *text;
      }
      return true;
    };
    for (std::uint32_t i = 0; i < nNames; ++i) {
      auto nameAt = U32(std::uint64_t{namesAt} + 4ull * i);
      auto lo = Byte(std::uint64_t{ordinalsAt} + 2ull * i);
      auto hi = Byte(std::uint64_t{ordinalsAt} + 2ull * i + 1);
      if (!nameAt || !lo || !hi) return result;
      const std::uint32_t index = *lo | (*hi << 8);
      if (index >= nFunctions) return result;
      Export e;
      auto name = Text(*nameAt);
      if (!name || !within(*name)) return result;
      e.name = *name;
      if (!describe(index, e)) return result;
      hasName[index] = true;
      result.exports.push_back(e);
    }
    for (std::uint32_t index = 0; index < nFunctions; ++index) {
      if (hasName[index] || functions[index] == 0) continue;
      Export e;
      if (!describe(index, e)) return result;
      result.exports.push_back(e);
    }
    result.ok = true;
    return result;
  }

 private:
  struct Headers {
    std::uint16_t machine = 0, sections = 0;
    bool plus = false;
    std::uint64_t sectionTable = 0;
    std::uint32_t sizeOfHeaders = 0, exportRva = 0, exportSize = 0;
  };
  struct Section {
    std::uint64_t start, end, file;
  };

  std::optional<std::uint8_t> FileByte(std::uint64_t offset) const {
    if (offset >= size_) return std::nullopt;
    return data_[offset];
  }

  // Where each byte of the image comes from: the headers first, then sections in order.
  std::optional<std::uint8_t> Byte(std::uint64_t rva) const {
    if (rva > 0xFFFFFFFFull) return std::nullopt;
    if (memory_) return FileByte(rva);
    // The headers win over any section that overlaps them, and among sections the first match
    // decides, even if its file offset proves to be past the end. A section with start 0x1000 and
    // file 0x400 maps 0x1010 to 0x410.
    if (rva < headerEnd_) return FileByte(rva);
    for (const Section& s : sections_)
      if (rva >= s.start && rva < s.end) return FileByte(s.file + (rva - s.start));
    return std::nullopt;
  }

  std::optional<std::uint32_t> U32(std::uint64_t rva) const {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
      auto b = Byte(rva + i);
      if (!b) return std::nullopt;
      v = v << 8 | *b;
    }
    return v;
  }

  std::optional<std::string> Text(std::uint64_t rva) const {
    std::string text;
    for (;;) {
      auto b = Byte(rva + text.size());
      if (!b) return std::nullopt;
      if (*b == 0) return text;
      // Tested after the zero byte, so 4096 characters and a terminator are accepted and a 4097th
      // character refuses the text.
      if (text.size() == 4096) return std::nullopt;
      text.push_back(static_cast<char>(*b));
    }
  }

  template <class ByteSource>
  static bool HeadersAt(Headers& h, ByteSource byte) {
    auto u16 = [&](std::uint64_t at) -> std::optional<std::uint32_t> {
      auto a = byte(at), b = byte(at + 1);
      if (!a || !b) return std::nullopt;
      return *a | (*b << 8);
    };
    auto u32 = [&](std::uint64_t at) -> std::optional<std::uint32_t> {
      auto lo = u16(at), hi = u16(at + 2);
      if (!lo || !hi) return std::nullopt;
      return *lo | (*hi << 16);
    };
    auto mz = u16(0);
    auto lfanew = u32(60);
    if (!mz || *mz != 0x5A4D || !lfanew) return false;
    auto sig = u32(*lfanew);
    if (!sig || *sig != 0x4550) return false;
    const std::uint64_t fh = std::uint64_t{*lfanew} + 4, opt = fh + 20;
    auto machine = u16(fh), sections = u16(fh + 2), optSize = u16(fh + 16), magic = u16(opt);
    if (!machine || !sections || !optSize || !magic) return false;
    if (*magic != 0x10B && *magic != 0x20B) return false;
    if (*sections > 96) return false;  // the loader's limit
    h.machine = static_cast<std::uint16_t>(*machine);
    h.sections = static_cast<std::uint16_t>(*sections);
    h.plus = *magic == 0x20B;
    h.sectionTable = opt + *optSize;
    if (h.sectionTable > 0xFFFFFFFFull) return false;
    const std::uint32_t countAt = h.plus ? 108 : 92;
    if (*optSize < countAt + 4) return false;
    auto image = u32(opt + 56), headers = u32(opt + 60), count = u32(opt + countAt);
    if (!image || !headers || !count) return false;
    h.sizeOfHeaders = *headers;
    if (*count >= 1 && *optSize >= countAt + 12) {
      auto rva = u32(opt + countAt + 4), size = u32(opt + countAt + 8);
      if (!rva || !size) return false;
      h.exportRva = *rva;
      h.exportSize = *size;
    }
    return true;
  }

  bool LayOut() {
    Headers h;
    if (!HeadersAt(h, [&](std::uint64_t at) { return FileByte(at); })) return false;
    std::uint64_t tableEnd = h.sectionTable + 40ull * h.sections;
    headerEnd_ = tableEnd > h.sizeOfHeaders ? tableEnd : h.sizeOfHeaders;
    if (headerEnd_ > 0xFFFFFFFFull) headerEnd_ = 0xFFFFFFFFull;
    for (std::uint64_t i = 0; i < h.sections; ++i) {
      std::uint64_t at = h.sectionTable + 40 * i;
      std::uint32_t f[4];
      bool readable = at <= 0xFFFFFFFFull;
      for (int k = 0; k < 4 && readable; ++k) {
        std::uint32_t v = 0;
        for (int b = 3; b >= 0; --b) {
          auto byte = FileByte(at + 8 + 4 * k + b);
          if (!byte)
            readable = false;
          else
            v = v << 8 | *byte;
        }
        f[k] = v;
      }
      if (!readable || at + 40 > size_) break;
      std::uint64_t length = f[2];
      if (f[0] != 0 && f[0] < f[2]) length = f[0];
      if (length != 0) sections_.push_back(Section{f[1], std::uint64_t{f[1]} + length, f[3]});
    }
    return true;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  bool memory_;
  std::uint64_t headerEnd_ = 0;
  std::vector<Section> sections_;
};

}  // namespace pe_oracle
