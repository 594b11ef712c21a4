#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ini/IniSectionNames.h"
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
  explicit IniLazyTable(const IniCodePage& codePage) : codePage_(&codePage), empty_(codePage), names_(codePage) {}
  IniLazyTable(const IniLazyTable&) = delete;
  IniLazyTable& operator=(const IniLazyTable&) = delete;

  void Parse(std::string text);
  void Clear();

  bool GetString(const char* section, const char* key, const char* defaultText, char* output,
                 std::int32_t size) const;
  void AppendSectionNames(std::vector<const char*>& list) const;

  const IniCodePage& CodePage() const { return *codePage_; }

 private:
  // The last block of a section: its header line up to the next header line or the end of
  // the text. Numbered as names_ numbers the names.
  struct Block {
    std::uint32_t start;
    std::uint32_t end;
  };
  static constexpr std::uint32_t kNoBlock = IniSectionNames::kNone;

  void AddHeader(std::size_t lineStart, std::string_view name);
  const IniTable& KeysOf(std::uint32_t section) const;

  const IniCodePage* codePage_;
  IniTable empty_;  // answers for missing sections, exactly as a table without them
  std::string text_;
  IniSectionNames names_;
  std::vector<Block> blocks_;
  std::uint32_t openBlock_ = kNoBlock;  // while parsing: the section whose block the next header ends
  mutable std::vector<std::unique_ptr<IniTable>> keys_;  // per section, parsed on its first lookup
};
