#include "Description.h"

#include <algorithm>

#include "base/FixedText.h"

void Description::Load(std::string fileBytes, Utf16ToAnsi convert, unsigned conversionCodePage) {
  const std::size_t read = fileBytes.size();
  // The module's read buffer: zero-filled past the data.
  fileBytes.append(kReadBufferSlack, '\0');
  table_.Parse(IniTextFromFileBytes(std::move(fileBytes), read, convert, conversionCodePage));
  lineFeeds_.clear();
  lineFeedsMade_ = false;
}

// A value is cut at size - 1 characters and a key list at size - 2 (its last name then cut
// and ended by two zeros): an answer that leaves less room than that was not cut.
std::string Description::Lookup(const std::string& section, const char* key, std::size_t endMarks) const {
  const std::size_t whole = table_.Text().size() + endMarks;
  std::string buffer;
  for (std::size_t size = 1024;; size = std::min(size * 2, whole)) {
    buffer.assign(size, '\0');
    table_.GetString(section.c_str(), key, "", &buffer[0], static_cast<std::int32_t>(size));
    std::size_t used = 0;
    if (key) {
      used = std::char_traits<char>::length(buffer.c_str());
    } else {
      while (used < size && buffer[used] != '\0') used += std::char_traits<char>::length(buffer.c_str() + used) + 1;
    }
    if (used + endMarks < size || size >= whole) return buffer;
  }
}

bool Description::HasSection(const std::string& section) const {
  // Two bytes are enough, since only the result of the lookup matters and the text is dropped.
  char probe[2];
  return table_.GetString(section.c_str(), "", "", probe, sizeof probe);
}

std::string Description::Value(const std::string& section, const std::string& key) const {
  ValueText value;
  table_.GetString(section.c_str(), key.c_str(), "", value.data(), static_cast<std::int32_t>(value.Capacity()));
  return value.c_str();
}

std::size_t Description::FullLength(const std::string& section, const std::string& key) const {
  return std::char_traits<char>::length(Lookup(section, key.c_str(), 1).c_str());
}

std::vector<std::string> Description::Sections() const {
  std::vector<const char*> names;
  table_.AppendSectionNames(names);
  return std::vector<std::string>(names.begin(), names.end());
}

std::vector<std::string> Description::Keys(const std::string& section) const {
  const std::string list = Lookup(section, nullptr, 2);
  std::vector<std::string> keys;
  for (std::size_t at = 0; at < list.size() && list[at] != '\0';) {
    std::string key(list.c_str() + at);
    at += key.size() + 1;
    keys.push_back(std::move(key));
  }
  return keys;
}

int Description::LineAt(std::size_t offset) const {
  const std::string_view text = table_.Text();
  if (!lineFeedsMade_) {
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
      lineFeeds_.push_back(at);
    lineFeedsMade_ = true;
  }
  offset = std::min(offset, text.size());
  // The LF bytes before the offset.
  const auto before = std::lower_bound(lineFeeds_.begin(), lineFeeds_.end(), offset);
  return 1 + static_cast<int>(before - lineFeeds_.begin());
}

int Description::SectionLine(const std::string& section) const {
  std::size_t offset = 0;
  return table_.HeaderOffset(section.c_str(), offset) ? LineAt(offset) : 0;
}

int Description::KeyLine(const std::string& section, const std::string& key) const {
  std::size_t offset = 0;
  return table_.ValueOffset(section.c_str(), key.c_str(), offset) ? LineAt(offset) : 0;
}
