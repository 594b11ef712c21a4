#include "stage/SessionDescription.h"

#include "base/WholeProperty.h"
#include "ini/IniFile.h"

namespace {

constexpr const char* kTag = "ZelkSession1|";
constexpr const char* kCleanedUp = "ZelkCleanedUp1|";
// Most descriptions fit: one read, the usual action's only one for its description.
constexpr DWORD kFirstRead = 64 * 1024;

SessionStage ReadStage(MSIHANDLE session, std::string& description) {
  std::string text;
  if (ReadWholeProperty(session, kSessionDescriptionProperty, text, kFirstRead) != ERROR_SUCCESS)
    return SessionStage::kNoStartup;
  if (text == kCleanedUp) return SessionStage::kCleanedUp;
  return ParseSessionDescription(text, description) ? SessionStage::kStarted : SessionStage::kNoStartup;
}

}  // namespace

std::string FormatSessionDescription(const std::string& description) { return kTag + description; }

bool ParseSessionDescription(const std::string& text, std::string& description) {
  const std::string tag = kTag;
  if (text.compare(0, tag.size(), tag) != 0) return false;
  description = text.substr(tag.size());
  return true;
}

std::string CleanedUpMark() { return kCleanedUp; }

SessionStage ReadSessionDescription(MSIHANDLE session, CIniFile& description) {
  std::string parsed;
  const SessionStage stage = ReadStage(session, parsed);
  if (stage == SessionStage::kStarted) description.LoadBytes(parsed);
  return stage;
}

SessionStage ReadSessionStage(MSIHANDLE session) {
  std::string parsed;
  return ReadStage(session, parsed);
}
