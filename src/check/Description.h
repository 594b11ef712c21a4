#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "ini/IniCodePage.h"
#include "ini/IniFileText.h"
#include "ini/IniLazyTable.h"

// A description file as the module reads it: the same bytes-to-text rules (ANSI or UTF-16),
// the same table and lookups, values cut where the module's 260-character buffers cut them;
// and, for messages, the line of the file on which each section and entry stands.
class Description {
 public:
  explicit Description(const IniCodePage& codePage) : table_(codePage) {}

  void Load(std::string fileBytes, Utf16ToAnsi convert, unsigned conversionCodePage);

  bool HasSection(const std::string& section) const;
  // The value as an action reads it (at most 259 characters); empty when absent.
  std::string Value(const std::string& section, const std::string& key) const;
  // The length of the whole value, before any cut.
  std::size_t FullLength(const std::string& section, const std::string& key) const;
  // Section names in the name order, as their first headers spell them.
  std::vector<std::string> Sections() const;
  // A section's key names as they are first spelled.
  std::vector<std::string> Keys(const std::string& section) const;
  // 1-based lines of the file (counting its LF bytes); 0 when absent.
  int SectionLine(const std::string& section) const;
  int KeyLine(const std::string& section, const std::string& key) const;

 private:
  int LineAt(std::size_t offset) const;
  // Up to the whole value or list, in a buffer that doubles until the answer fits: the
  // cost follows the answer, not the size of the file.
  std::string Lookup(const std::string& section, const char* key, std::size_t endMarks) const;

  IniLazyTable table_;
  // The offsets of the text's LF bytes, made on the first line asked for.
  mutable std::vector<std::size_t> lineFeeds_;
  mutable bool lineFeedsMade_ = false;
};
