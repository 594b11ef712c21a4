#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ini/IniSectionNames.h"

class IniCodePage;

// The sections and keys of one INI text and the lookups on them. The table keeps the text it
// was given: every key and value is a piece of it. Sections are found by the hash of their
// names and keys by the name order within their section.
class IniTable {
 public:
  // Longest section name that is kept: names pass through buffers of 260 bytes.
  static constexpr std::size_t kMaxSectionName = 259;

  explicit IniTable(const IniCodePage& codePage) : codePage_(&codePage), names_(codePage) {}
  IniTable(const IniTable&) = delete;
  IniTable& operator=(const IniTable&) = delete;

  // Replaces the content with the sections and keys of text (ANSI bytes, no zero byte).
  void Parse(std::string text);
  void Clear();

  // True when the section exists (false also for a null output). A null key gives the
  // section's key names, each closed by a zero byte, with one more zero byte at the end.
  bool GetString(const char* section, const char* key, const char* defaultText, char* output, std::int32_t size) const;
  // Appends one pointer per section, in the name order, to its zero-terminated name.
  void AppendSectionNames(std::vector<const char*>& list) const;

  const IniCodePage& CodePage() const { return *codePage_; }

  // Where things stand in the text, for tools that point at a line: the offset of the
  // value that a lookup of the key gives (of its last line), or of the section's last
  // header. False when the lookup would find nothing.
  bool ValueOffset(const char* section, const char* key, std::size_t& offset) const;
  std::string_view Text() const { return text_; }

 private:
  // Pieces of text_ by offset and length: small records keep big files within the caches.
  struct Piece {
    std::uint32_t offset;
    std::uint32_t length;
  };
  struct Entry {
    Piece key;
    Piece value;
  };
  // The keys of a section's last block; numbered as names_ numbers the names.
  struct Section {
    std::uint32_t first;  // into entries_
    std::uint32_t count;
  };
  struct KeyLess;

  std::string_view Text(Piece piece) const { return std::string_view(text_.data() + piece.offset, piece.length); }
  Piece PieceOf(std::string_view text) const {
    return Piece{static_cast<std::uint32_t>(text.data() - text_.data()), static_cast<std::uint32_t>(text.size())};
  }
  void ParseLine(std::string_view line, std::size_t& current);
  void MergeRepeatedKeys(Section& section);
  const Section* FindSection(std::string_view name) const;
  const Entry* FindKey(const Section& section, std::string_view key) const;
  void WriteKeyList(const Section& section, char* output, std::int32_t size) const;

  const IniCodePage* codePage_;
  std::string text_;
  std::vector<Entry> entries_;
  IniSectionNames names_;
  std::vector<Section> sections_;
};
