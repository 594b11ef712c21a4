#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ini/IniNameOrder.h"
#include "ini/IniTable.h"

class IniCodePage;

// The same answers as IniTable, for a caller that asks for a few sections of a big text:
// one pass finds the section headers and the blocks they open, and a section's keys are
// parsed the first time it is asked for. An action reads one section of a description file
// of a thousand. Repeated sections, the case of the first header, the keys of the last
// block, the name order and the section list are IniTable's, because each block is parsed
// by IniTable itself, with the lines the whole text splits into.
class IniLazyTable {
 public:
  explicit IniLazyTable(const IniCodePage& codePage) : codePage_(&codePage), empty_(codePage) {}
  IniLazyTable(const IniLazyTable&) = delete;
  IniLazyTable& operator=(const IniLazyTable&) = delete;

  void Parse(std::string text);
  void Clear();

  bool GetString(const char* section, const char* key, const char* defaultText, char* output,
                 std::int32_t size) const;
  void AppendSectionNames(std::vector<const char*>& list) const;

  const IniCodePage& CodePage() const { return *codePage_; }

 private:
  struct Section {
    IniOrderKey order;
    std::uint32_t nameOffset;  // into text_ while sorting, then into names_
    std::uint32_t nameLength;
    std::uint32_t blockStart;  // the last block of the name: its header line ...
    std::uint32_t blockEnd;    // ... up to the next header line or the end of the text
  };

  void AddHeader(std::size_t lineStart, std::string_view name);
  const Section* FindSection(std::string_view name) const;
  const IniTable& KeysOf(const Section& section) const;

  const IniCodePage* codePage_;
  IniTable empty_;  // answers for missing sections, exactly as a table without them
  std::string text_;
  std::string names_;  // every section's name as its first header spells it, each closed by a zero
  std::vector<Section> sections_;
  mutable std::vector<std::unique_ptr<IniTable>> keys_;  // per section, parsed on its first lookup
};
