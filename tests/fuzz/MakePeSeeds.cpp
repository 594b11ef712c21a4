// Seeds for the export reader's fuzz target: small PE32 and PE32+ files with named,
// ordinal-only and forwarded exports, written into the folder given; and hostile sizes: files
// at and past the section bound (65,535 headers counted), and export names that point at one
// text until they pass the bound of their total.
#include <cstdio>
#include <string>

#include "image/PeExports.h"
#include "image/PeImageBuilder.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  const std::vector<PeBuildExport> exports = {{"AddNumbers", 0, 0x2000, ""},
                                              {"_Greet@8", 1, 0x2010, ""},
                                              {"", 2, 0x2020, ""},
                                              {"Sleep", 3, 0, "KERNEL32.Sleep"},
                                              {"Alias", 0, 0x2000, ""}};
  const unsigned char stdcallBody[] = {0x55, 0x89, 0xE5, 0x8B, 0x45, 0x08, 0x5D, 0xC2, 0x08, 0x00};
  int written = 0;
  for (int plus = 0; plus < 2; ++plus) {
    for (int code = 0; code < 2; ++code) {
      PeBuildOptions options;
      options.plus = plus != 0;
      options.base = plus ? 1 : 7;
      // Padded with int3, so that the section's own size holds the return scan's least read.
      if (code) {
        options.code.assign(stdcallBody, stdcallBody + sizeof stdcallBody);
        options.code.resize(64, 0xCC);
      }
      std::vector<unsigned char> file =
          PeImageBuilder::Build(code ? exports : std::vector<PeBuildExport>{exports[0]}, options);
      std::string path = folder + "/pe" + (plus ? "32plus" : "32") + (code ? "-code" : "-one");
      FILE* out = std::fopen(path.c_str(), "wb");
      if (!out) return 1;
      std::fwrite(file.data(), 1, file.size(), out);
      std::fclose(out);
      ++written;
    }
  }
  auto write = [&](const std::string& name, const std::vector<unsigned char>& file) {
    FILE* out = std::fopen((folder + "/" + name).c_str(), "wb");
    if (!out) return;
    if (std::fwrite(file.data(), 1, file.size(), out) == file.size()) ++written;
    std::fclose(out);
  };
  write("pe-sections-96", PeImageBuilder::BuildWithSections(kMaxSectionCount));
  write("pe-sections-97", PeImageBuilder::BuildWithSections(kMaxSectionCount + 1));
  std::vector<unsigned char> most = PeImageBuilder::BuildWithSections(kMaxSectionCount);
  most[0x40 + 4 + 2] = 0xFF;  // NumberOfSections 65,535
  most[0x40 + 4 + 3] = 0xFF;
  write("pe-sections-65535", most);
  PeBuildOptions shared;
  shared.shareTexts = true;
  std::vector<PeBuildExport> longNames;
  for (std::uint32_t i = 0; i <= kMaxExportTextBytes / kMaxExportNameLength; ++i)
    longNames.push_back({std::string(kMaxExportNameLength, 'n'), i, 0x2000, ""});
  write("pe-names-past-bound", PeImageBuilder::Build(longNames, shared));
  return written == 8 ? 0 : 1;
}
