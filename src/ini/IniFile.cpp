#include "ini/IniFile.h"

#include <limits>
#include <new>
#include <string>

#include "base/FileSystemApi.h"
#include "ini/IniCodePage.h"
#include "ini/IniFileText.h"
#include "ini/IniLazyTable.h"
#include "ini/SystemCodePage.h"
#include "ini/WideTextConversion.h"

struct CIniFile::Impl {
  Impl(const IniCodePage& codePage, unsigned conversionCodePage)
      : table(codePage), conversionCodePage(conversionCodePage) {}

  // Callers read a section or two of files of many: sections are parsed when asked for.
  IniLazyTable table;
  std::string path;
  unsigned conversionCodePage;  // CP_ACP (0) for the system's own
};

CIniFile::CIniFile() : impl_(new Impl(SystemCodePage(), CP_ACP)) {}

CIniFile::CIniFile(const IniCodePage& codePage) : impl_(new Impl(codePage, codePage.Number())) {}

CIniFile::~CIniFile() { delete impl_; }

bool CIniFile::Load(const char* path) {
  impl_->path = path ? path : "";
  impl_->table.Clear();

  OwnedFile file(FileSystem().OpenForReading(impl_->path.c_str()));
  if (!file.IsOpen()) return false;
  const DWORD size = FileSystem().FileSize(file.Get());
  if (size == INVALID_FILE_SIZE) return false;
  if (size > std::numeric_limits<std::size_t>::max() - kReadBufferSlack) return false;

  // Zero-filled past the data, so that whatever the read delivers is ended by zeros.
  std::string buffer;
  try {
    buffer.assign(static_cast<std::size_t>(size) + kReadBufferSlack, '\0');
  } catch (const std::bad_alloc&) {
    return false;
  }
  DWORD read = 0;
  if (size > 0 && !FileSystem().ReadBytes(file.Get(), &buffer[0], size, &read)) return false;

  // The probe looks at the first bytes of this one read: the same bytes a separate probe
  // read would see, without reading them twice.
  impl_->table.Parse(IniTextFromFileBytes(std::move(buffer), read, &AnsiFromUtf16, impl_->conversionCodePage));
  return true;
}

void CIniFile::LoadBytes(const std::string& bytes) {
  impl_->path.clear();
  impl_->table.Clear();
  std::string buffer(bytes);
  buffer.append(kReadBufferSlack, '\0');
  impl_->table.Parse(IniTextFromFileBytes(std::move(buffer), bytes.size(), &AnsiFromUtf16, impl_->conversionCodePage));
}

ValueText CIniFile::Entry(const char* section, const char* key) const {
  ValueText value;
  GetString(section, key, "", value.data(), static_cast<std::int32_t>(value.Capacity()));
  value.Terminate();
  return value;
}

bool CIniFile::GetString(const char* section, const char* key, const char* defaultText, char* output,
                         std::int32_t size) const {
  return impl_->table.GetString(section, key, defaultText, output, size);
}

void CIniFile::GetSectionNames(std::vector<const char*>& list) const { impl_->table.AppendSectionNames(list); }
