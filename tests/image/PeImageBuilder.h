/*
 * Assembles an image in two stages, with no state kept between calls. First the export section
 * grows in its own buffer: the tables are reserved at full size so their RVAs are fixed, then
 * texts are appended and their RVAs written back into the slots. Next the headers are filled in a
 * zeroed 0x400-byte block, and the sections are appended behind it. Tests patch the result by
 * offset, so the order of these parts is relied on elsewhere.
 */
#pragma once
// Small PE files made in memory for the export reader's tests and fuzz seeds: DOS header,
// PE signature, file and optional header (PE32 or PE32+), one section at RVA 0x1000 whose
// raw data holds the export directory, the three export tables, the names and forwarders.
#include <cstdint>
#include <cstring>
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

// The base goes only into the directory; the tables hold plain slot numbers. A functionCount below
// the highest index is raised to fit, and a larger one leaves empty slots at the end.
struct PeBuildOptions {
  bool plus = false;  // PE32+
  std::uint32_t base = 1;
  std::uint32_t functionCount = 0;  // 0: one past the highest index
  std::string moduleName = "test.dll";
  std::vector<unsigned char> code;  // placed at RVA 0x2000 in a second section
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
    // RVA of the next byte to be appended. Subtracting kExportRva turns such a value back into an
    // offset in edata.
    auto here = [&] { return kExportRva + static_cast<std::uint32_t>(edata.size()); };
    auto put32 = [&](std::vector<unsigned char>& v, std::size_t at, std::uint32_t x) {
      for (int i = 0; i < 4; ++i) v[at + i] = static_cast<unsigned char>(x >> (8 * i));
    };
    auto append = [&](const std::string& text) {
      std::uint32_t at = here();
      edata.insert(edata.end(), text.begin(), text.end());
      edata.push_back(0);
      return at;
    };
    std::uint32_t names = 0;
    for (const auto& e : exports)
      if (!e.name.empty()) ++names;
    // With one named export the tables land at 0x1028, 0x102C and 0x1030, and the module name at
    // 0x1032.
    const std::uint32_t functionsAt = here();
    edata.resize(edata.size() + 4 * count, 0);
    const std::uint32_t namesAt = here();
    edata.resize(edata.size() + 4 * names, 0);
    const std::uint32_t ordinalsAt = here();
    edata.resize(edata.size() + 2 * names, 0);
    const std::uint32_t moduleNameAt = append(options.moduleName);
    // Counts named entries only, which keeps the name and ordinal tables in step when unnamed
    // exports lie between them. Names stay in list order and are not sorted.
    std::uint32_t n = 0;
    for (const auto& e : exports) {
      // A forwarder's address points at its text inside the export directory's range, which is how
      // the PE format tells it from code.
      std::uint32_t address = e.forwarder.empty() ? e.rva : append(e.forwarder);
      put32(edata, functionsAt - kExportRva + 4 * e.index, address);
      if (!e.name.empty()) {
        // append may reallocate edata, which does no harm here: put32 holds the vector by
        // reference and indexes it only after append has returned.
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

    // Both sizes include 16 directories of 8 bytes: 96 + 128 = 224 and 112 + 128 = 240.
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
    // Leaves 0x1000 bytes of address space for each section, whether or not there is code.
    put32(file, oh + 56, 0x3000);             // SizeOfImage
    put32(file, oh + 60, kExportFileOffset);  // SizeOfHeaders
    const std::uint32_t directories = oh + (options.plus ? 112 : 96);
    put32(file, directories - 4, 16);  // NumberOfRvaAndSizes
    put32(file, directories, kExportRva);
    // Covers the padded section, so every forwarder text falls within the directory's range.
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
      // The virtual size is the code's real length, while the raw size below includes the 0xCC
      // padding.
      put32(file, st + 48, static_cast<std::uint32_t>(options.code.size()));
      put32(file, st + 52, kCodeRva);
      put32(file, st + 56, static_cast<std::uint32_t>(code.size()));
      // Must be taken before the insert, while the file's size is still the offset where the code
      // will start.
      put32(file, st + 60, static_cast<std::uint32_t>(file.size()));
      file.insert(file.end(), code.begin(), code.end());
    }
    return file;
  }
};
