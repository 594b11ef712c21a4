#include "stage/SessionDescription.h"

#include <vector>

#include "base/InstallerApi.h"
#include "ini/IniFile.h"

namespace {

constexpr const char* kTag = "ZelkSession1|";
// Most descriptions fit: one read, the usual action's only one for its description.
constexpr DWORD kFirstRead = 64 * 1024;

}  // namespace

std::string FormatSessionDescription(const std::string& description) { return kTag + description; }

bool ParseSessionDescription(const std::string& text, std::string& description) {
  const std::string tag = kTag;
  if (text.compare(0, tag.size(), tag) != 0) return false;
  description = text.substr(tag.size());
  return true;
}

bool ReadSessionDescription(MSIHANDLE session, CIniFile& description) {
  std::vector<char> buffer(kFirstRead);
  DWORD size = static_cast<DWORD>(buffer.size());
  UINT answer = Installer().GetProperty(session, kSessionDescriptionProperty, buffer.data(), &size);
  if (answer == ERROR_MORE_DATA) {
    buffer.assign(static_cast<std::size_t>(size) + 1, '\0');
    size = static_cast<DWORD>(buffer.size());
    answer = Installer().GetProperty(session, kSessionDescriptionProperty, buffer.data(), &size);
  }
  if (answer != ERROR_SUCCESS || size >= buffer.size()) return false;
  std::string text;
  if (!ParseSessionDescription(std::string(buffer.data(), size), text)) return false;
  description.LoadBytes(text);
  return true;
}
