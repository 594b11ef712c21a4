#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ini/IniSectionNames.h"
#include "ini/IniTable.h"

class IniCodePage;

// The same answers as IniTable, for a caller that asks for a few sections of a big text:
// one pass finds the section headers and the blocks they open, and a section's keys are
// parsed the first time it is asked for. An action reads one section of a description file
// of a thousand: the pass only notes where headers stand, a few lookups compare names with
// the headers one by one, and the names are hashed only for a caller that asks for many
// sections or for the list. Repeated sections, the case of the first header, the keys of
// the last block, the name order and the section list are IniTable's, because each block is
// parsed by IniTable itself, with the lines the whole text splits into.
class IniLazyTable {
 public:
  explicit IniLazyTable(const IniCodePage& codePage) : codePage_(&codePage), empty_(codePage), names_(codePage) {}
  IniLazyTable(const IniLazyTable&) = delete;
  IniLazyTable& operator=(const IniLazyTable&) = delete;

  void Parse(std::string text);
  void Clear();

  bool GetString(const char* section, const char* key, const char* defaultText, char* output, std::int32_t size) const;
  void AppendSectionNames(std::vector<const char*>& list) const;

  const IniCodePage& CodePage() const { return *codePage_; }

  // Offsets into Text(), for tools that point at a line: the start of the line of the
  // section's last header, and the value that a lookup of the key gives. False when the
  // lookup would find nothing.
  bool HeaderOffset(const char* section, std::size_t& offset) const;
  bool ValueOffset(const char* section, const char* key, std::size_t& offset) const;
  std::string_view Text() const { return text_; }

  // The bytes that the line-end searches of the parse and of every lookup so far went
  // through, for the tests of their cost: a block's lines cost the block, not the text.
  std::size_t BytesSearched() const { return bytesSearched_; }

 private:
  // A header line: where it starts and the name between its brackets. Its block runs from
  // its line to the next header's line or the end of the text.
  struct Header {
    std::uint32_t lineStart;
    std::uint32_t nameStart;
    std::uint32_t nameLength;
  };
  struct Block {
    std::uint32_t start;
    std::uint32_t end;
  };
  // Where a line of a block starts in the block's table and in the whole text.
  struct LineStart {
    std::uint32_t inBlock;
    std::uint32_t inText;
  };
  static constexpr std::uint32_t kNoHeader = IniSectionNames::kNone;

  std::string_view NameOf(const Header& header) const {
    return std::string_view(text_.data() + header.nameStart, header.nameLength);
  }
  Block BlockOf(std::uint32_t header) const;
  // The last header that names the section (whose block holds its keys), or kNoHeader.
  std::uint32_t FindLastHeader(const char* section) const;
  void IndexNames() const;
  const IniTable& KeysOf(std::uint32_t header) const;
  template <class OnLine>
  void ForEachLineOf(std::uint32_t header, OnLine onLine) const;

  const IniCodePage* codePage_;
  IniTable empty_;  // answers for missing sections, exactly as a table without them
  std::string text_;
  std::vector<Header> headers_;  // in the order of the text
  std::size_t crLfEnd_ = 0;      // the end of the text's last CR LF (0: none)
  // Made on the first list or once lookups go past a few names: the names numbered in the
  // order of their first headers, and the last header of each.
  mutable bool indexed_ = false;
  mutable IniSectionNames names_;
  mutable std::vector<std::uint32_t> lastHeaderOf_;
  // Before that, the names looked up so far, with the last answer: an action asks for the
  // keys of one section one by one.
  mutable unsigned namesCompared_ = 0;
  mutable std::string lastLookup_;
  mutable std::uint32_t lastAnswer_ = kNoHeader;
  mutable bool lastLookupValid_ = false;
  mutable std::vector<std::unique_ptr<IniTable>> keys_;     // per header, parsed on its first lookup
  mutable std::vector<std::vector<LineStart>> lineStarts_;  // per header, made on its first offset
  mutable std::size_t bytesSearched_ = 0;
};
