#include "call/DescriptionLayouts.h"

#include "call/FieldType.h"
#include "ini/IniFile.h"

bool DescriptionLayouts::Has(const std::string& section) const {
  char names[2];
  return ini_.GetString(section.c_str(), nullptr, "", names, sizeof names);
}

std::string DescriptionLayouts::Section::Read(const std::string& key) const {
  std::vector<char>& buffer = owner_.buffer_;
  if (buffer.empty()) buffer.resize(2 * kMaxArrayUnits + 4096);
  buffer[0] = '\0';
  owner_.ini_.GetString(section_.c_str(), key.c_str(), "", buffer.data(), static_cast<std::int32_t>(buffer.size()));
  buffer.back() = '\0';
  return buffer.data();
}
