#include "call/DescriptionLayouts.h"

#include "base/FixedText.h"
#include "ini/IniFile.h"

bool DescriptionLayouts::Has(const std::string& section) const {
  char names[2];
  return ini_.GetString(section.c_str(), nullptr, "", names, sizeof names);
}

// As every entry of the description is read (259 characters at most): start-up's copies of
// the description carry no more, so that an entry reads the same wherever it comes from.
std::string DescriptionLayouts::Section::Read(const std::string& key) const {
  return owner_.ini_.Entry(section_.c_str(), key.c_str()).c_str();
}
