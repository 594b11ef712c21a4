#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/FixedText.h"

class IniCodePage;

// The module's reader of INI text files (ANSI or UTF-16). Load reads and parses the whole
// file once; lookups match section and key names without regard to ASCII letter case
// (and full-width Latin letters in double-byte code pages).
class CIniFile {
 public:
  // Parses under the system's ANSI code page.
  CIniFile();
  // Parses and converts UTF-16 under the given code page instead (tests of other code pages).
  explicit CIniFile(const IniCodePage& codePage);
  ~CIniFile();
  CIniFile(const CIniFile&) = delete;
  CIniFile& operator=(const CIniFile&) = delete;

  // True when the file was opened and read, also when it holds nothing usable.
  bool Load(const char* path);
  // Parses bytes as Load parses a file that holds them (a copy made in memory, never written).
  void LoadBytes(const std::string& bytes);
  // True when the section exists. key may be null: then the output receives the section's
  // key names, each ending in a zero byte, and one more zero byte at the end.
  bool GetString(const char* section, const char* key, const char* defaultText, char* output, std::int32_t size) const;
  // The entry of key in section as actions read entries: at most ValueText's 259
  // characters, "" when it is missing.
  ValueText Entry(const char* section, const char* key) const;
  // Appends one pointer per section, in name order; valid until the next Load.
  void GetSectionNames(std::vector<const char*>& list) const;

 private:
  struct Impl;
  Impl* impl_;
};
