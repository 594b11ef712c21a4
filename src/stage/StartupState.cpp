#include "stage/StartupState.h"

#include <cstddef>
#include <cstdlib>

namespace {

constexpr const char* kTag = "ZelkStartupState1|";
// More digits than any length a property can have.
constexpr std::size_t kMostLengthDigits = 10;

// Each field is its decimal length, a '|', and its bytes: a field may hold any character.
void AddField(std::string& text, const std::string& field) {
  text += std::to_string(field.size());
  text += '|';
  text += field;
}

class FieldReader {
 public:
  FieldReader(const std::string& text, std::size_t at) : text_(text), at_(at) {}

  bool Read(std::string& field) {
    const std::size_t bar = text_.find('|', at_);
    if (bar == std::string::npos || bar == at_ || bar - at_ > kMostLengthDigits) return false;
    std::size_t length = 0;
    for (std::size_t i = at_; i < bar; ++i) {
      if (text_[i] < '0' || text_[i] > '9') return false;
      length = length * 10 + static_cast<std::size_t>(text_[i] - '0');
    }
    if (length > text_.size() - bar - 1) return false;
    field = text_.substr(bar + 1, length);
    at_ = bar + 1 + length;
    return true;
  }
  bool AtEnd() const { return at_ == text_.size(); }

 private:
  const std::string& text_;
  std::size_t at_;
};

std::string OriginWord(DataOrigin origin) {
  switch (origin) {
    case DataOrigin::kPropertyRow:
      return "row";
    case DataOrigin::kSetPropertyAction:
      return "set-property";
    case DataOrigin::kSetInInstallation:
      return "installation";
    case DataOrigin::kNone:
      break;
  }
  return "none";
}

bool OriginOfWord(const std::string& word, DataOrigin& origin) {
  for (DataOrigin known :
       {DataOrigin::kNone, DataOrigin::kPropertyRow, DataOrigin::kSetPropertyAction, DataOrigin::kSetInInstallation})
    if (word == OriginWord(known)) {
      origin = known;
      return true;
    }
  return false;
}

// Decimal digits only: counts are never negative.
bool NumberOfWord(const std::string& word, long& number) {
  if (word.empty() || word.size() > kMostLengthDigits - 1) return false;
  for (char c : word)
    if (c < '0' || c > '9') return false;
  number = std::strtol(word.c_str(), nullptr, 10);
  return true;
}

}  // namespace

std::string FormatStartupState(const StartupState& state) {
  std::string text = kTag;
  AddField(text, std::to_string(state.startupsRun));
  AddField(text, std::to_string(state.records.size()));
  for (const HandedOver& handed : state.records) {
    AddField(text, handed.action);
    AddField(text, handed.section);
    AddField(text, OriginWord(handed.origin));
    AddField(text, handed.originAction);
    AddField(text, FormatHandoverRecord(handed.record));
  }
  return text;
}

bool ParseStartupState(const std::string& text, StartupState& state) {
  const std::string tag = kTag;
  if (text.compare(0, tag.size(), tag) != 0) return false;
  FieldReader fields(text, tag.size());
  StartupState parsed;
  std::string runs, count;
  long startups = 0, records = 0;
  if (!fields.Read(runs) || !NumberOfWord(runs, startups) || !fields.Read(count) || !NumberOfWord(count, records))
    return false;
  parsed.startupsRun = static_cast<unsigned>(startups);
  for (long n = 0; n < records; ++n) {
    HandedOver handed;
    std::string origin, record;
    if (!fields.Read(handed.action) || !fields.Read(handed.section) || !fields.Read(origin) ||
        !OriginOfWord(origin, handed.origin) || !fields.Read(handed.originAction) || !fields.Read(record) ||
        ParseHandoverRecord(record, handed.record) != HandoverParse::Valid)
      return false;
    parsed.records.push_back(handed);
  }
  if (!fields.AtEnd()) return false;
  state = parsed;
  return true;
}
