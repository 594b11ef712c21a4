// The images of one build tree as Windows and its installer see them: each carries a version
// resource of the project's version under its own file name, and each tool names the same
// version and its width on --version.
#include <windows.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/ZelkVersion.h"

using testing::Eq;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

struct Image {
  const char* path;      // as Wine's programs see it
  const char* fileName;  // what OriginalFilename must say
};

const Image kImages[] = {
    {ZELK_TREE_DIR "\\" ZELK_DLL_FILE, ZELK_DLL_FILE},
    {ZELK_TREE_DIR "\\zelk-run.exe", "zelk-run.exe"},
    {ZELK_TREE_DIR "\\zelk-check.exe", "zelk-check.exe"},
};

class VersionInfo {
 public:
  explicit VersionInfo(const char* path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0) return;
    bytes_.resize(size);
    if (!GetFileVersionInfoA(path, 0, size, bytes_.data())) bytes_.clear();
  }
  bool Present() const { return !bytes_.empty(); }
  const VS_FIXEDFILEINFO* Fixed() {
    void* value = nullptr;
    UINT length = 0;
    if (!Present() || !VerQueryValueA(bytes_.data(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
      return nullptr;
    return static_cast<const VS_FIXEDFILEINFO*>(value);
  }
  // The value of the US English, Unicode string block; "<none>" when it has none.
  std::string Text(const char* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!Present() || !VerQueryValueA(bytes_.data(), key.c_str(), &value, &length)) return "<none>";
    return std::string(static_cast<const char*>(value));
  }

 private:
  std::vector<char> bytes_;
};

TEST(VersionResource, EveryImageCarriesTheProjectsVersionUnderItsOwnName) {
  const DWORD versionMs = MAKELONG(ZELK_VERSION_MINOR, ZELK_VERSION_MAJOR);
  const DWORD versionLs = MAKELONG(0, ZELK_VERSION_PATCH);
  for (const Image& image : kImages) {
    VersionInfo info(image.path);
    ASSERT_TRUE(info.Present()) << image.path << ": no version resource";
    const VS_FIXEDFILEINFO* fixed = info.Fixed();
    ASSERT_NE(fixed, nullptr) << image.path;
    EXPECT_THAT(fixed->dwSignature, Eq(0xFEEF04BDu)) << image.path;
    // The numbers are what the installer's file-version rules compare.
    EXPECT_THAT(fixed->dwFileVersionMS, Eq(versionMs)) << image.path;
    EXPECT_THAT(fixed->dwFileVersionLS, Eq(versionLs)) << image.path;
    EXPECT_THAT(fixed->dwProductVersionMS, Eq(versionMs)) << image.path;
    EXPECT_THAT(fixed->dwProductVersionLS, Eq(versionLs)) << image.path;
    const bool isDll = std::string(image.fileName).find(".dll") != std::string::npos;
    EXPECT_THAT(fixed->dwFileType, Eq(static_cast<DWORD>(isDll ? VFT_DLL : VFT_APP))) << image.path;

    EXPECT_THAT(info.Text("FileVersion"), Eq(kZelkVersion)) << image.path;
    EXPECT_THAT(info.Text("ProductVersion"), Eq(kZelkVersion)) << image.path;
    EXPECT_THAT(info.Text("ProductName"), Eq("Zelk")) << image.path;
    EXPECT_THAT(info.Text("OriginalFilename"), Eq(image.fileName)) << image.path;
    EXPECT_THAT(info.Text("LegalCopyright"), HasSubstr("MIT")) << image.path;
    EXPECT_THAT(info.Text("FileDescription"), Not(testing::AnyOf(IsEmpty(), Eq("<none>")))) << image.path;
  }
}

// Standard output of one run of a tool, and its exit status.
struct ToolOutput {
  DWORD exitCode = 0xFFFFFFFF;
  std::string text;
};

ToolOutput RunTool(const std::string& path, const std::string& arguments) {
  ToolOutput result;
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  char outputPath[MAX_PATH];
  if (!GetTempFileNameA(folder, "ver", 0, outputPath)) return result;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE output =
      CreateFileA(outputPath, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) return result;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output;
  startup.hStdError = output;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process = {};
  std::string line = "\"" + path + "\" " + arguments;
  if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    WaitForSingleObject(process.hProcess, 60000);
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(output);
  std::ifstream in(outputPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  result.text = text.str();
  DeleteFileA(outputPath);
  return result;
}

TEST(VersionResource, EachToolNamesItsVersionAndWidth) {
  const std::string width = sizeof(void*) == 8 ? "x64" : "x86";
  struct Case {
    const char* tool;
    const char* arguments;
  };
  // --version wins over whatever else the line holds: nothing is checked or run.
  const Case cases[] = {
      {"zelk-check", "--version"},
      {"zelk-check", "--werror --version no-such-package.msi"},
      {"zelk-run", "--version"},
      {"zelk-run", "no-such-package.msi DLL0 --version"},
  };
  for (const Case& c : cases) {
    ToolOutput run = RunTool(std::string(ZELK_TREE_DIR) + "\\" + c.tool + ".exe", c.arguments);
    EXPECT_THAT(run.exitCode, Eq(0u)) << c.tool << " " << c.arguments;
    // One line; the C runtime ends it with CR LF.
    std::string text = run.text;
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    EXPECT_THAT(text, Eq(std::string(c.tool) + " " + ZELK_VERSION_TEXT + " (" + width + ")\n"))
        << c.tool << " " << c.arguments;
  }
}

}  // namespace
