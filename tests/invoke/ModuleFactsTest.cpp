// What the log of a failed call reads from loaded images: export names from memory, and
// where an address lies.
#include <gmock/gmock.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "image/PeImageBuilder.h"
#include "invoke/ModuleFacts.h"
#include "support/TestSession.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

// An image laid out as the loader lays it out (headers at 0, the export section at its RVA),
// in memory of its own.
class MappedImage {
 public:
  explicit MappedImage(const std::vector<unsigned char>& file)
      : base_(static_cast<unsigned char*>(VirtualAlloc(nullptr, 0x3000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE))) {
    std::memcpy(base_, file.data(), PeImageBuilder::kExportFileOffset);
    std::memcpy(base_ + PeImageBuilder::kExportRva, file.data() + PeImageBuilder::kExportFileOffset,
                file.size() - PeImageBuilder::kExportFileOffset < 0x1000
                    ? file.size() - PeImageBuilder::kExportFileOffset
                    : 0x1000);
  }
  ~MappedImage() { VirtualFree(base_, 0, MEM_RELEASE); }
  void* Base() const { return base_; }
  void LockExportPage() {
    DWORD previous = 0;
    VirtualProtect(base_ + PeImageBuilder::kExportRva, 0x1000, PAGE_NOACCESS, &previous);
  }

 private:
  unsigned char* base_;
};

TEST(ModuleFacts, ReadsExportNamesFromMemoryAndSurvivesAnUnreadablePage) {
  MappedImage image(PeImageBuilder::Build({{"Run", 0, 0x2000, ""}, {"_Run@8", 1, 0x2010, ""}, {"", 2, 0x2020, ""}}));
  EXPECT_THAT(LoadedModuleExportNames(image.Base()), ElementsAre("Run", "_Run@8"));
  image.LockExportPage();
  EXPECT_THAT(LoadedModuleExportNames(image.Base()), IsEmpty());
  EXPECT_THAT(LoadedModuleExportNames(nullptr), IsEmpty());
}

TEST(ModuleFacts, NamesTheModuleAndOffsetOfAnAddress) {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  ASSERT_NE(kernel, nullptr);
  auto address = reinterpret_cast<std::uintptr_t>(GetProcAddress(kernel, "GetTickCount"));
  char expected[64];
  std::snprintf(expected, sizeof expected, "+0x%08llX",
                static_cast<unsigned long long>(address - reinterpret_cast<std::uintptr_t>(kernel)));
  std::string text = ModuleOffsetText(address);
  EXPECT_THAT(text, StartsWith("kernel32.dll+0x")) << text;
  EXPECT_NE(text.find(expected), std::string::npos) << text;
  // Memory of no module.
  void* heap = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  EXPECT_THAT(ModuleOffsetText(reinterpret_cast<std::uintptr_t>(heap) + 16), IsEmpty());
  VirtualFree(heap, 0, MEM_RELEASE);
}

// The import table of a module file, read without loading it: the names the log offers when
// the loader cannot find one of them.
TEST(ModuleFileImports, NamesTheModulesAFileImportsFrom) {
  std::vector<std::string> names;
  ASSERT_TRUE(ReadModuleFileImports(FixturePath("zelk_needs_dependency.dll").c_str(), names));
  EXPECT_THAT(names, Contains("zelk_dependency.dll"));
  EXPECT_THAT(names, Contains(testing::MatcherCast<const std::string&>(testing::StrCaseEq("kernel32.dll"))));
  // A file that is not there cannot be read.
  ASSERT_TRUE(ReadModuleFileImports(FixturePath("zelk_arith.dll").c_str(), names));
  EXPECT_THAT(names, Not(IsEmpty()));
  EXPECT_FALSE(ReadModuleFileImports(FixturePath("no_such_module.dll").c_str(), names));
}

}  // namespace
