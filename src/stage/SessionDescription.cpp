#include "stage/SessionDescription.h"

#include <cstring>

#include "base/WholeProperty.h"

namespace {

// A copy of another build's making reads as none: the action then reads the staged file.
constexpr const char* kTag = "ZelkSession2|";
constexpr const char* kCleanedUp = "ZelkCleanedUp1|";
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kEverySection = "*";
// Most descriptions fit: one read, the usual action's only one for its description.
constexpr DWORD kFirstRead = 64 * 1024;

SessionStage ReadStage(MSIHANDLE session, std::string& description, InScriptTargets& targets) {
  std::string text;
  if (ReadWholeProperty(session, kSessionDescriptionProperty, text, kFirstRead) != ERROR_SUCCESS)
    return SessionStage::kNoStartup;
  if (text == kCleanedUp) return SessionStage::kCleanedUp;
  return ParseSessionDescription(text, description, targets) ? SessionStage::kStarted : SessionStage::kNoStartup;
}

}  // namespace

bool InScriptTargets::Includes(const char* section) const {
  for (const std::string& name : sections)
    if (_stricmp(name.c_str(), section) == 0) return true;
  return false;
}

std::string FormatSessionDescription(const std::string& description, const InScriptTargets& targets) {
  std::string text = kTag;
  if (targets.every) text += std::string(kEverySection) + kLineEnd;
  for (const std::string& section : targets.sections) text += section + kLineEnd;
  return text + kLineEnd + description;
}

bool ParseSessionDescription(const std::string& text, std::string& description, InScriptTargets& targets) {
  const std::size_t tagLength = std::strlen(kTag);
  if (text.compare(0, tagLength, kTag) != 0) return false;
  targets = InScriptTargets{};
  std::size_t at = tagLength;
  for (;;) {
    const std::size_t end = text.find(kLineEnd, at);
    if (end == std::string::npos) return false;
    if (end == at) break;
    const std::string line = text.substr(at, end - at);
    if (line == kEverySection)
      targets.every = true;
    else
      targets.sections.push_back(line);
    at = end + std::strlen(kLineEnd);
  }
  description = text.substr(at + std::strlen(kLineEnd));
  return true;
}

std::string CleanedUpMark() { return kCleanedUp; }

SessionStage ReadSessionDescription(MSIHANDLE session, CIniFile& description, InScriptTargets* targets) {
  std::string parsed;
  InScriptTargets read;
  const SessionStage stage = ReadStage(session, parsed, read);
  if (stage != SessionStage::kStarted) return stage;
  description.LoadBytes(parsed);
  if (targets) *targets = read;
  return stage;
}

SessionStage ReadSessionStage(MSIHANDLE session) {
  std::string parsed;
  InScriptTargets targets;
  return ReadStage(session, parsed, targets);
}
