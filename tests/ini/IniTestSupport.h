#pragma once
// Helpers for the INI tests of both builds: a parsed table and lookups through the
// 260-byte buffers that the module's callers use.
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "ini/IniCodePage.h"
#include "ini/IniTable.h"

struct IniAnswer {
  bool found;
  std::string text;
  bool operator==(const IniAnswer& other) const { return found == other.found && text == other.text; }
};

inline std::ostream& operator<<(std::ostream& out, const IniAnswer& answer) {
  return out << (answer.found ? "found " : "missing ") << '"' << answer.text << '"';
}

inline IniAnswer Lookup(const IniTable& table, const std::string& section, const char* key,
                        const char* defaultText = "") {
  char output[260];
  std::memset(output, 'X', sizeof output);
  bool found = table.GetString(section.c_str(), key, defaultText, output, sizeof output);
  return IniAnswer{found, std::string(output, strnlen(output, sizeof output))};
}

inline std::vector<std::string> SectionNames(const IniTable& table) {
  std::vector<const char*> pointers;
  table.AppendSectionNames(pointers);
  return std::vector<std::string>(pointers.begin(), pointers.end());
}

// The null-key list as the bytes written, through a buffer of size bytes.
inline std::string KeyList(const IniTable& table, const std::string& section, int size = 4096) {
  std::vector<char> output(static_cast<std::size_t>(size) + 8, 'X');
  table.GetString(section.c_str(), nullptr, "", output.data(), size);
  std::string written(output.begin(), output.begin() + size);
  // What the reader wrote ends at the double zero or at the buffer's end.
  std::size_t end = written.find(std::string("\0\0", 2));
  if (end != std::string::npos) written.resize(end + 2);
  return written;
}
