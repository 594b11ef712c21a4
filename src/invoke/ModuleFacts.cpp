#include "invoke/ModuleFacts.h"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/FileSystemApi.h"
#include "image/ImageBytes.h"
#include "image/PeExports.h"
#include "image/PeHeaders.h"
#include "image/PeImports.h"
#include "invoke/FaultGuard.h"

namespace {

// A loaded image read in guarded copies: a module may keep pages of its image unreadable
// (a section without the read flag, or protection changed at run time), and the log of a
// failed call must not fault in turn.
class GuardedImageBytes final : public ImageBytes {
 public:
  GuardedImageBytes(const void* base, std::size_t size) : image_(base, size) {}
  bool Read(std::uint32_t rva, void* out, std::size_t count) const override {
    bool read = false;
    auto copy = [&] { read = image_.Read(rva, out, count); };
    return RunFaultGuarded(copy) && read;
  }

 private:
  MemoryImageBytes image_;
};

// The export directory of a loaded image; false when it cannot be read.
bool ReadLoadedExports(const void* module, PeExportTable& table) {
  // The loader maps the whole image, SizeOfImage bytes from its base; the headers lie in
  // its first page.
  PeHeaders headers;
  if (ReadPeHeaders(GuardedImageBytes(module, 4096), headers) != PeStatus::kOk) return false;
  return ReadPeExports(GuardedImageBytes(module, headers.sizeOfImage), table) == PeStatus::kOk;
}

bool SameName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// The module's own name as a log shows it: printable characters only, and not too many.
std::string PrintableName(const std::string& name) {
  std::string shown;
  for (char c : name) {
    if (shown.size() == 128) break;
    shown += static_cast<unsigned char>(c) >= 0x20 && c != 0x7F ? c : '?';
  }
  return shown;
}

}  // namespace

std::vector<std::string> LoadedModuleExportNames(void* module) {
  std::vector<std::string> names;
  PeExportTable table;
  if (!module || !ReadLoadedExports(module, table)) return names;
  for (const PeExport& entry : table.exports)
    if (!entry.name.empty()) names.push_back(entry.name);
  return names;
}

std::string ModuleOffsetText(std::uintptr_t address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(address), &module) ||
      !module)
    return std::string();
  char path[MAX_PATH + 1] = "";
  DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  path[length < MAX_PATH ? length : MAX_PATH] = '\0';
  const char* file = std::strrchr(path, '\\');
  file = file ? file + 1 : path;
  if (!*file) file = "?";
  // A module copied from the package runs from a temporary file of another name: the name
  // it was built with, from its export directory, is the one its author knows.
  PeExportTable table;
  std::string built = ReadLoadedExports(module, table) ? PrintableName(table.moduleName) : std::string();
  char offset[32];
  std::snprintf(offset, sizeof offset, "+0x%08llX",
                static_cast<unsigned long long>(address - reinterpret_cast<std::uintptr_t>(module)));
  if (built.empty() || SameName(built.c_str(), file)) return file + std::string(offset);
  return built + offset + " (file " + file + ")";
}

bool ReadModuleFileMachine(const char* path, std::uint16_t& machine) {
  machine = 0;
  OwnedFile file(FileSystem().OpenForReading(path));
  unsigned char page[4096];
  DWORD read = 0;
  if (!file.IsOpen() || !FileSystem().ReadBytes(file.Get(), page, sizeof page, &read)) return false;
  PeHeaders headers;
  if (ReadPeHeaders(MemoryImageBytes(page, read), headers) == PeStatus::kOk) machine = headers.machine;
  return true;
}

bool ReadModuleFileImports(const char* path, std::vector<std::string>& names) {
  names.clear();
  // Larger than any module a package carries: a file beyond it is not read at all.
  constexpr DWORD kMaxModuleFileSize = 64u << 20;
  OwnedFile file(FileSystem().OpenForReading(path));
  if (!file.IsOpen()) return false;
  const DWORD size = FileSystem().FileSize(file.Get());
  if (size == INVALID_FILE_SIZE || size > kMaxModuleFileSize) return false;
  // Only the log's words depend on it: memory that cannot be had leaves them as they were.
  std::vector<unsigned char> bytes;
  try {
    bytes.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  DWORD read = 0;
  if (size && (!FileSystem().ReadBytes(file.Get(), bytes.data(), size, &read) || read != size)) return false;
  PeFileBytes image(bytes.data(), bytes.size());
  PeHeaders headers;
  return ReadPeHeaders(image, headers) == PeStatus::kOk && ReadPeImportNames(image, headers, names) == PeStatus::kOk;
}
