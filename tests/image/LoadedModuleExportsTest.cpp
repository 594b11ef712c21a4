// The export reader on real modules under the system's own loader: what it reads from a
// module's file and from the loaded image is what GetProcAddress finds.
#include <windows.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "image/ImageBytes.h"
#include "image/PeExports.h"
#include "support/TestSession.h"

namespace {

std::vector<unsigned char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct LoadedModule {
  explicit LoadedModule(const char* path) : handle(LoadLibraryA(path)) {}
  ~LoadedModule() {
    if (handle) FreeLibrary(handle);
  }
  HMODULE handle;
};

// Every named export agrees with GetProcAddress: the address for code, non-null for forwarders.
void ExpectLoaderAgrees(HMODULE module, const PeExportTable& table) {
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  for (const PeExport& entry : table.exports) {
    FARPROC byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(entry.ordinal));
    if (entry.rva == 0) {
      // A name without an address (Wine's kernel32 has some): the loader finds nothing.
      EXPECT_EQ(byOrdinal, nullptr) << entry.name;
      EXPECT_EQ(FindExport(table, entry.name.c_str()), nullptr) << entry.name;
    } else if (entry.forwarder.empty()) {
      EXPECT_EQ(reinterpret_cast<const unsigned char*>(byOrdinal), base + entry.rva) << entry.ordinal;
      if (!entry.name.empty()) {
        EXPECT_EQ(reinterpret_cast<const unsigned char*>(GetProcAddress(module, entry.name.c_str())), base + entry.rva)
            << entry.name;
      }
    } else if (!entry.name.empty()) {
      EXPECT_NE(GetProcAddress(module, entry.name.c_str()), nullptr) << entry.name << " -> " << entry.forwarder;
    }
  }
}

PeExportTable ReadLoaded(HMODULE module) {
  PeHeaders headers;
  MemoryImageBytes probe(module, 4096);
  EXPECT_EQ(ReadPeHeaders(probe, headers), PeStatus::kOk);
  MemoryImageBytes image(module, headers.sizeOfImage);
  PeExportTable table;
  EXPECT_EQ(ReadPeExports(image, table), PeStatus::kOk);
  return table;
}

TEST(LoadedModuleExports, FileAndLoadedImageOfATestModule) {
  const std::string path = FixturePath("zelk_arith.dll");
  std::vector<unsigned char> bytes = FileBytes(path);
  ASSERT_FALSE(bytes.empty()) << path;
  PeFileBytes file(bytes.data(), bytes.size());
  PeExportTable fromFile;
  ASSERT_EQ(ReadPeExports(file, fromFile), PeStatus::kOk);
  ASSERT_NE(FindExport(fromFile, "Digits3"), nullptr);
  ASSERT_NE(FindExport(fromFile, "NoArgs"), nullptr);

  LoadedModule module(path.c_str());
  ASSERT_NE(module.handle, nullptr);
  ExpectLoaderAgrees(module.handle, fromFile);
  PeExportTable fromMemory = ReadLoaded(module.handle);
  ASSERT_EQ(fromMemory.exports.size(), fromFile.exports.size());
  for (std::size_t i = 0; i < fromFile.exports.size(); ++i) {
    EXPECT_EQ(fromMemory.exports[i].name, fromFile.exports[i].name);
    EXPECT_EQ(fromMemory.exports[i].rva, fromFile.exports[i].rva);
  }
}

// A system module, with its forwarders, as it lies in memory.
TEST(LoadedModuleExports, SystemModuleInMemory) {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  ASSERT_NE(kernel, nullptr);
  PeExportTable table = ReadLoaded(kernel);
  EXPECT_NE(FindExport(table, "GetProcAddress"), nullptr);
  EXPECT_GT(table.exports.size(), 500u);
  ExpectLoaderAgrees(kernel, table);
}

}  // namespace
