#pragma once
// What every INI fuzz target checks on a text: the table agrees with the literal reading of
// the rules (ini/IniReferenceReader.h) on every section, key, value and key list, names
// are listed in strictly rising name order and never longer than 259 bytes, and no lookup
// writes a byte past what its answer holds.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "ini/IniCodePage.h"
#include "ini/IniNameOrder.h"
#include "ini/IniReferenceReader.h"
#include "ini/IniTable.h"

inline void CheckIniLookup(const IniTable& table, const IniReferenceReader& reference,
                           const std::string& section, const char* key, std::int32_t size) {
  constexpr char kUntouched = '\xA5';
  constexpr std::size_t kGuard = 16;
  std::vector<char> output(static_cast<std::size_t>(size) + kGuard, kUntouched);
  bool found = table.GetString(section.c_str(), key, "default", output.data(), size);
  std::string expected;
  bool expectedFound = reference.GetString(section, key, "default", expected, size);
  FUZZ_CHECK(found == expectedFound);
  FUZZ_CHECK(expected.size() <= static_cast<std::size_t>(size));
  FUZZ_CHECK(std::memcmp(output.data(), expected.data(), expected.size()) == 0);
  for (std::size_t i = expected.size(); i < output.size(); ++i) FUZZ_CHECK(output[i] == kUntouched);
}

inline std::string FlipAsciiCase(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return name;
}

inline void CheckIniText(const IniCodePage& page, const std::string& text) {
  IniTable table(page);
  table.Parse(text);
  IniReferenceReader reference(page);
  reference.Parse(text);

  std::vector<const char*> names;
  table.AppendSectionNames(names);
  FUZZ_CHECK(names.size() == reference.SectionTable().size());
  auto expected = reference.SectionTable().begin();
  for (std::size_t i = 0; i < names.size(); ++i, ++expected) {
    const std::string name = names[i];
    FUZZ_CHECK(name.size() <= IniTable::kMaxSectionName);
    FUZZ_CHECK(name == expected->first);
    if (i > 0) FUZZ_CHECK(CompareIniNames(page, names[i - 1], name) < 0);
    for (std::int32_t size : {0, 1, 2, 7, 260, 4200}) CheckIniLookup(table, reference, name, nullptr, size);
    for (const auto& entry : expected->second) {
      for (std::int32_t size : {0, 1, 5, 260}) CheckIniLookup(table, reference, name, entry.first.c_str(), size);
      CheckIniLookup(table, reference, FlipAsciiCase(name), FlipAsciiCase(entry.first).c_str(), 260);
    }
    CheckIniLookup(table, reference, name, "no such key \x01", 260);
  }
  CheckIniLookup(table, reference, "no such section \x01", "k", 260);
  CheckIniLookup(table, reference, "no such section \x01", nullptr, 260);
}
