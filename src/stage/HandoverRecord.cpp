#include "stage/HandoverRecord.h"

#include <cstddef>

namespace {

constexpr const char* kTag = "ZelkHandover1|";
constexpr std::size_t kDigestLength = 64;

bool IsDigest(const std::string& text) {
  if (text.size() != kDigestLength) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

std::string FormatHandoverRecord(const HandoverRecord& record) {
  return kTag + record.stagedPath + "|" + record.sectionDigest + "|" + record.moduleDigest;
}

HandoverParse ParseHandoverRecord(const std::string& text, HandoverRecord& record) {
  const std::string tag = kTag;
  if (text.compare(0, tag.size(), tag) != 0) return HandoverParse::NotARecord;
  std::size_t pathEnd = text.find('|', tag.size());
  if (pathEnd == std::string::npos) return HandoverParse::Malformed;
  std::size_t sectionEnd = text.find('|', pathEnd + 1);
  if (sectionEnd == std::string::npos) return HandoverParse::Malformed;
  HandoverRecord parsed;
  parsed.stagedPath = text.substr(tag.size(), pathEnd - tag.size());
  parsed.sectionDigest = text.substr(pathEnd + 1, sectionEnd - pathEnd - 1);
  parsed.moduleDigest = text.substr(sectionEnd + 1);
  if (parsed.stagedPath.empty() || !IsDigest(parsed.sectionDigest)) return HandoverParse::Malformed;
  if (!parsed.moduleDigest.empty() && !IsDigest(parsed.moduleDigest)) return HandoverParse::Malformed;
  record = parsed;
  return HandoverParse::Valid;
}
