#pragma once
// What every INI fuzz target checks on a text, for the whole table and for the lazy table
// that CIniFile reads through (its own header search included): each agrees with the literal
// reading of the rules (ini/IniReferenceReader.h, with code-page tables of its own) on every
// section, key, value and key list, names are listed in strictly rising name order and never
// longer than 259 bytes, and no lookup writes a byte past what its answer holds.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "ini/IniCodePage.h"
#include "ini/IniLazyTable.h"
#include "ini/IniNameOrder.h"
#include "ini/IniReferenceReader.h"
#include "ini/IniTable.h"

template <class Table>
void CheckIniLookup(const Table& table, const IniReferenceReader& reference, const std::string& section,
                    const char* key, std::int32_t size) {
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
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 32);
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + 32);
  }
  return name;
}

template <class Table>
void CheckIniTable(const IniCodePage& page, const IniReferenceReader& reference, const std::string& text) {
  Table table(page);
  table.Parse(text);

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

// A lazy table parses a section on its first lookup: a fresh one is asked first under the
// other letter case, so that the first lookup is not always the stored spelling.
inline void CheckLazyFirstLookups(const IniCodePage& page, const IniReferenceReader& reference,
                                  const std::string& text) {
  IniLazyTable table(page);
  table.Parse(text);
  for (const auto& section : reference.SectionTable()) {
    for (const auto& entry : section.second)
      CheckIniLookup(table, reference, FlipAsciiCase(section.first), entry.first.c_str(), 260);
    CheckIniLookup(table, reference, section.first, nullptr, 4200);
  }
}

// Under code page number (0: the page without lead bytes).
inline void CheckIniText(unsigned number, const std::string& text) {
  const IniCodePage& page = number == 0 ? IniCodePage::SingleByte() : *IniCodePage::DoubleByte(number);
  IniReferenceReader reference(number);
  reference.Parse(text);
  CheckIniTable<IniTable>(page, reference, text);
  CheckIniTable<IniLazyTable>(page, reference, text);
  CheckLazyFirstLookups(page, reference, text);
}
