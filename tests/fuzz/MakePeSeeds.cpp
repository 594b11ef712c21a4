// Seeds for the export reader's fuzz target: small PE32 and PE32+ files with named,
// ordinal-only and forwarded exports, written into the folder given.
#include <cstdio>
#include <string>

#include "image/PeImageBuilder.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  const std::vector<PeBuildExport> exports = {
      {"AddNumbers", 0, 0x2000, ""}, {"_Greet@8", 1, 0x2010, ""}, {"", 2, 0x2020, ""},
      {"Sleep", 3, 0, "KERNEL32.Sleep"}, {"Alias", 0, 0x2000, ""}};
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
      std::vector<unsigned char> file = PeImageBuilder::Build(code ? exports : std::vector<PeBuildExport>{exports[0]}, options);
      std::string path = folder + "/pe" + (plus ? "32plus" : "32") + (code ? "-code" : "-one");
      FILE* out = std::fopen(path.c_str(), "wb");
      if (!out) return 1;
      std::fwrite(file.data(), 1, file.size(), out);
      std::fclose(out);
      ++written;
    }
  }
  return written == 4 ? 0 : 1;
}
