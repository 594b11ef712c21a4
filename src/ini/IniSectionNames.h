#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class IniCodePage;

// The section names of one INI text, numbered in the order their first headers come, found
// by a hash of their folded characters and listed in the name order. Parsing a file of many
// sections stays linear: names are not sorted while they are added, only once when the list
// is first asked for.
class IniSectionNames {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  explicit IniSectionNames(const IniCodePage& codePage) : codePage_(&codePage) {}
  IniSectionNames(const IniSectionNames&) = delete;
  IniSectionNames& operator=(const IniSectionNames&) = delete;

  void Clear();
  // The number of the section this header names: that of an earlier header of the same name
  // (whose spelling stays), or the next number.
  std::uint32_t Add(std::string_view name);
  // kNone when no header names it.
  std::uint32_t Find(std::string_view name) const;
  std::size_t Count() const { return names_.size(); }
  // Appends one pointer per section, in the name order, to its name as first spelled and
  // closed by a zero; valid until the next Clear or Add.
  void AppendInNameOrder(std::vector<const char*>& list) const;

 private:
  struct Name {
    std::uint32_t offset;  // into spellings_
    std::uint32_t length;
    std::uint32_t hash;
  };
  // A slot of the open-addressed table: the hash again, so that probes and growth need not
  // read the names.
  struct Slot {
    std::uint32_t hash;
    std::uint32_t number;  // kNone: empty
  };

  std::string_view Spelling(const Name& name) const {
    return std::string_view(spellings_.data() + name.offset, name.length);
  }
  std::uint32_t Lookup(std::string_view name, std::uint32_t hash) const;
  void Insert(std::uint32_t hash, std::uint32_t number);
  void Grow();

  const IniCodePage* codePage_;
  std::string spellings_;  // every name as its first header spells it, each closed by a zero
  std::vector<Name> names_;
  std::vector<Slot> slots_;                       // empty while a few names are searched one by one
  mutable std::vector<std::uint32_t> nameOrder_;  // made on the first list after a change
};
