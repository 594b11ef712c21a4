#include "stage/SessionDescription.h"

#include "base/WholeProperty.h"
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
  std::string text;
  std::string parsed;
  if (ReadWholeProperty(session, kSessionDescriptionProperty, text, kFirstRead) != ERROR_SUCCESS ||
      !ParseSessionDescription(text, parsed))
    return false;
  description.LoadBytes(parsed);
  return true;
}
