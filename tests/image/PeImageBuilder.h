#pragma once
// Small PE files made in memory for the export reader's tests and fuzz seeds: DOS header,
// PE signature, file and optional header (PE32 or PE32+), one section at RVA 0x1000 whose
// raw data holds the export directory, the three export tables, the names and forwarders.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Entries may share an index to give one function several names; the last one written sets the
// slot's address.
struct PeBuildExport {
  std::string name;       // empty: by ordinal only
  std::uint32_t index;    // slot in the address table (ordinal - base)
  std::uint32_t rva;      // ignored when forwarder is set
  std::string forwarder;  // "MODULE.Function"
};

struct PeBuildOptions {
  bool plus = false;  // PE32+
  std::uint32_t base = 1;
  std::uint32_t functionCount = 0;  // 0: one past the highest index
  std::string moduleName = "test.dll";
  std::vector<unsigned char> code;  // placed at RVA 0x2000 in a second section
  bool shareTexts = false;          // equal names and forwarders are written once, all pointing there
};

class PeImageBuilder {
 public:
  static constexpr std::uint32_t kExportRva = 0x1000;
  static constexpr std::uint32_t kExportFileOffset = 0x400;
  static constexpr std::uint32_t kCodeRva = 0x2000;

  static std::vector<unsigned char> Build(const std::vector<PeBuildExport>& exports,
                                          const PeBuildOptions& options = {}) {
    std::uint32_t count = options.functionCount;
    for (const auto& e : exports)
      if (e.index + 1 > count) count = e.index + 1;
    std::vector<unsigned char> edata(40, 0);
    auto here = [&] { return kExportRva + static_cast<std::uint32_t>(edata.size()); };
    auto put32 = [&](std::vector<unsigned char>& v, std::size_t at, std::uint32_t x) {
      for (int i = 0; i < 4; ++i) v[at + i] = static_cast<unsigned char>(x >> (8 * i));
    };
    std::map<std::string, std::uint32_t> written;
    auto append = [&](const std::string& text) {
      if (options.shareTexts && written.count(text)) return written[text];
      std::uint32_t at = here();
      written[text] = at;
      edata.insert(edata.end(), text.begin(), text.end());
      edata.push_back(0);
      return at;
    };
    std::uint32_t names = 0;
    for (const auto& e : exports)
      if (!e.name.empty()) ++names;
    const std::uint32_t functionsAt = here();
    edata.resize(edata.size() + 4 * count, 0);
    const std::uint32_t namesAt = here();
    edata.resize(edata.size() + 4 * names, 0);
    const std::uint32_t ordinalsAt = here();
    edata.resize(edata.size() + 2 * names, 0);
    const std::uint32_t moduleNameAt = append(options.moduleName);
    std::uint32_t n = 0;
    for (const auto& e : exports) {
      std::uint32_t address = e.forwarder.empty() ? e.rva : append(e.forwarder);
      put32(edata, functionsAt - kExportRva + 4 * e.index, address);
      if (!e.name.empty()) {
        put32(edata, namesAt - kExportRva + 4 * n, append(e.name));
        edata[ordinalsAt - kExportRva + 2 * n] = static_cast<unsigned char>(e.index);
        edata[ordinalsAt - kExportRva + 2 * n + 1] = static_cast<unsigned char>(e.index >> 8);
        ++n;
      }
    }
    put32(edata, 12, moduleNameAt);
    put32(edata, 16, options.base);
    put32(edata, 20, count);
    put32(edata, 24, names);
    put32(edata, 28, functionsAt);
    put32(edata, 32, namesAt);
    put32(edata, 36, ordinalsAt);
    while (edata.size() % 0x200) edata.push_back(0);

    const std::uint32_t optionalSize = options.plus ? 240 : 224;
    const std::uint32_t ntAt = 0x80;
    std::vector<unsigned char> file(kExportFileOffset, 0);
    file[0] = 'M';
    file[1] = 'Z';
    put32(file, 0x3C, ntAt);
    std::memcpy(&file[ntAt], "PE\0\0", 4);
    const std::uint32_t fh = ntAt + 4;
    const bool hasCode = !options.code.empty();
    const std::uint16_t machine = options.plus ? 0x8664 : 0x014C;
    file[fh] = machine & 0xFF;
    file[fh + 1] = machine >> 8;
    file[fh + 2] = hasCode ? 2 : 1;  // sections
    file[fh + 16] = optionalSize & 0xFF;
    file[fh + 17] = optionalSize >> 8;
    const std::uint32_t oh = fh + 20;
    file[oh] = 0x0B;
    file[oh + 1] = options.plus ? 0x02 : 0x01;
    put32(file, oh + 56, 0x3000);             // SizeOfImage
    put32(file, oh + 60, kExportFileOffset);  // SizeOfHeaders
    const std::uint32_t directories = oh + (options.plus ? 112 : 96);
    put32(file, directories - 4, 16);  // NumberOfRvaAndSizes
    put32(file, directories, kExportRva);
    put32(file, directories + 4, static_cast<std::uint32_t>(edata.size()));
    const std::uint32_t st = oh + optionalSize;
    std::memcpy(&file[st], ".edata\0\0", 8);
    put32(file, st + 8, static_cast<std::uint32_t>(edata.size()));
    put32(file, st + 12, kExportRva);
    put32(file, st + 16, static_cast<std::uint32_t>(edata.size()));
    put32(file, st + 20, kExportFileOffset);
    file.insert(file.end(), edata.begin(), edata.end());
    if (hasCode) {
      std::vector<unsigned char> code = options.code;
      while (code.size() % 0x200) code.push_back(0xCC);
      std::memcpy(&file[st + 40], ".text\0\0\0", 8);
      put32(file, st + 48, static_cast<std::uint32_t>(options.code.size()));
      put32(file, st + 52, kCodeRva);
      put32(file, st + 56, static_cast<std::uint32_t>(code.size()));
      put32(file, st + 60, static_cast<std::uint32_t>(file.size()));
      file.insert(file.end(), code.begin(), code.end());
    }
    return file;
  }

  // count sections of one 0x200-byte block each, at RVA 0x1000, 0x2000, ...; the last holds an
  // export directory naming one function "Last" at RVA 0x1000. The optional header is kept
  // as short as the export directory entry allows, so that 96 section headers still end
  // before RVA 0x1000.
  static std::vector<unsigned char> BuildWithSections(std::uint32_t count) {
    auto put16 = [](std::vector<unsigned char>& v, std::size_t at, std::uint32_t x) {
      v[at] = static_cast<unsigned char>(x);
      v[at + 1] = static_cast<unsigned char>(x >> 8);
    };
    auto put32 = [](std::vector<unsigned char>& v, std::size_t at, std::uint32_t x) {
      for (int i = 0; i < 4; ++i) v[at + i] = static_cast<unsigned char>(x >> (8 * i));
    };
    const std::uint32_t ntAt = 0x40, fh = ntAt + 4, oh = fh + 20, optionalSize = 104, st = oh + optionalSize;
    const std::uint32_t headerSize = (st + 40 * count + 0x1FF) & ~0x1FFu;
    std::vector<unsigned char> file(headerSize + 0x200 * count, 0);
    file[0] = 'M';
    file[1] = 'Z';
    put32(file, 0x3C, ntAt);
    std::memcpy(&file[ntAt], "PE\0\0", 4);
    put16(file, fh, 0x014C);
    put16(file, fh + 2, count);
    put16(file, fh + 16, optionalSize);
    put16(file, oh, 0x010B);
    put32(file, oh + 56, 0x1000 * (count + 1));  // SizeOfImage
    put32(file, oh + 60, headerSize);            // SizeOfHeaders
    put32(file, oh + 92, 1);                     // NumberOfRvaAndSizes: the export entry only
    const std::uint32_t lastRva = 0x1000 * count;
    put32(file, oh + 96, lastRva);
    put32(file, oh + 100, 0x200);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t at = st + 40 * i;
      std::memcpy(&file[at], ".s\0\0\0\0\0\0", 8);
      put32(file, at + 8, 0x200);
      put32(file, at + 12, 0x1000 * (i + 1));
      put32(file, at + 16, 0x200);
      put32(file, at + 20, headerSize + 0x200 * i);
    }
    if (count == 0) return file;
    // The directory, one function, one name and its ordinal, then the name's text.
    const std::size_t d = headerSize + 0x200 * (count - 1);
    put32(file, d + 16, 1);             // base
    put32(file, d + 20, 1);             // functions
    put32(file, d + 24, 1);             // names
    put32(file, d + 28, lastRva + 40);  // address table
    put32(file, d + 32, lastRva + 44);  // name table
    put32(file, d + 36, lastRva + 48);  // ordinal table
    put32(file, d + 40, 0x1000);
    put32(file, d + 44, lastRva + 50);
    std::memcpy(&file[d + 50], "Last", 5);
    return file;
  }
};
