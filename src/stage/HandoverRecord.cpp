#include "stage/HandoverRecord.h"

#include <cstddef>

namespace {

constexpr const char* kTag = "ZelkHandover2|";
constexpr std::size_t kDigestLength = 64;
constexpr const char* kNoData = "-";
// More digits than any length a property can have.
constexpr std::size_t kMostLengthDigits = 10;

bool IsDigest(const std::string& text) {
  if (text.size() != kDigestLength) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The decimal length at the start of text up to the next '|'; false for anything else.
bool ReadLength(const std::string& text, std::size_t start, std::size_t end, std::size_t& length) {
  if (end == start || end - start > kMostLengthDigits) return false;
  length = 0;
  for (std::size_t i = start; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    length = length * 10 + static_cast<std::size_t>(text[i] - '0');
  }
  // No leading zeros: one record has one spelling.
  return !(text[start] == '0' && end - start > 1);
}

}  // namespace

std::string FormatHandoverRecord(const HandoverRecord& record) {
  std::string text = kTag + record.moduleDigest + "|";
  text += record.hasPackageData ? std::to_string(record.packageData.size()) : std::string(kNoData);
  text += "|";
  if (record.hasPackageData) text += record.packageData;
  text += "|";
  return text + record.description;
}

HandoverParse ParseHandoverRecord(const std::string& text, HandoverRecord& record) {
  const std::string tag = kTag;
  if (text.compare(0, tag.size(), tag) != 0) return HandoverParse::NotARecord;
  HandoverRecord parsed;
  std::size_t digestEnd = text.find('|', tag.size());
  if (digestEnd == std::string::npos) return HandoverParse::Malformed;
  parsed.moduleDigest = text.substr(tag.size(), digestEnd - tag.size());
  if (!parsed.moduleDigest.empty() && !IsDigest(parsed.moduleDigest)) return HandoverParse::Malformed;

  std::size_t lengthEnd = text.find('|', digestEnd + 1);
  if (lengthEnd == std::string::npos) return HandoverParse::Malformed;
  std::size_t dataStart = lengthEnd + 1;
  std::size_t dataEnd = dataStart;
  if (text.compare(digestEnd + 1, lengthEnd - digestEnd - 1, kNoData) != 0) {
    std::size_t length = 0;
    if (!ReadLength(text, digestEnd + 1, lengthEnd, length) || length > text.size() - dataStart)
      return HandoverParse::Malformed;
    parsed.hasPackageData = true;
    parsed.packageData = text.substr(dataStart, length);
    dataEnd = dataStart + length;
  }
  if (dataEnd >= text.size() || text[dataEnd] != '|') return HandoverParse::Malformed;
  parsed.description = text.substr(dataEnd + 1);
  // A description always holds the action's section.
  if (parsed.description.empty() || parsed.description[0] != '[') return HandoverParse::Malformed;
  record = parsed;
  return HandoverParse::Valid;
}
