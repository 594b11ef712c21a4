#include "Description.h"

#include <algorithm>

#include "base/FixedText.h"

void Description::Load(std::string fileBytes, Utf16ToAnsi convert, unsigned conversionCodePage) {
  const std::size_t read = fileBytes.size();
  // The module's read buffer: zero-filled past the data.
  fileBytes.append(kReadBufferSlack, '\0');
  table_.Parse(IniTextFromFileBytes(std::move(fileBytes), read, convert, conversionCodePage));
}

bool Description::HasSection(const std::string& section) const {
  char probe[2];
  return table_.GetString(section.c_str(), "", "", probe, sizeof probe);
}

std::string Description::Value(const std::string& section, const std::string& key) const {
  ValueText value;
  table_.GetString(section.c_str(), key.c_str(), "", value.data(), static_cast<std::int32_t>(value.Capacity()));
  return value.c_str();
}

std::size_t Description::FullLength(const std::string& section, const std::string& key) const {
  std::string value(table_.Text().size() + 1, '\0');
  table_.GetString(section.c_str(), key.c_str(), "", &value[0], static_cast<std::int32_t>(value.size()));
  return std::char_traits<char>::length(value.c_str());
}

std::vector<std::string> Description::Sections() const {
  std::vector<const char*> names;
  table_.AppendSectionNames(names);
  return std::vector<std::string>(names.begin(), names.end());
}

std::vector<std::string> Description::Keys(const std::string& section) const {
  // The whole text is room enough for the list of one section's keys.
  std::string list(table_.Text().size() + 2, '\0');
  table_.GetString(section.c_str(), nullptr, "", &list[0], static_cast<std::int32_t>(list.size()));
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
  offset = std::min(offset, text.size());
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

int Description::SectionLine(const std::string& section) const {
  std::size_t offset = 0;
  return table_.HeaderOffset(section.c_str(), offset) ? LineAt(offset) : 0;
}

int Description::KeyLine(const std::string& section, const std::string& key) const {
  std::size_t offset = 0;
  return table_.ValueOffset(section.c_str(), key.c_str(), offset) ? LineAt(offset) : 0;
}
