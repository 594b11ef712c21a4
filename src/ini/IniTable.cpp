#include "ini/IniTable.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "base/TrimBlanks.h"
#include "ini/IniCodePage.h"
#include "ini/IniNameOrder.h"
#include "ini/IniTextScan.h"

namespace {

constexpr std::size_t kNotFound = std::string_view::npos;
constexpr std::size_t kNoSection = static_cast<std::size_t>(-1);

// lstrcpynA: at most size - 1 bytes and a zero; nothing for a size of 0 or less. The source
// may lie in the output buffer (a default passed in the output itself).
void CopyBounded(char* output, std::int32_t size, std::string_view source) {
  if (size <= 0) return;
  std::size_t length = std::min(source.size(), static_cast<std::size_t>(size) - 1);
  if (length) std::memmove(output, source.data(), length);
  output[length] = '\0';
}

}  // namespace

// Equal keys keep file order: a piece's offset follows the file.
struct IniTable::KeyLess {
  const IniTable& table;
  bool operator()(const Entry& a, const Entry& b) const {
    int order = CompareIniNames(*table.codePage_, table.Text(a.key), table.Text(b.key));
    return order != 0 ? order < 0 : a.key.offset < b.key.offset;
  }
};

void IniTable::Clear() {
  std::string().swap(text_);  // frees it: a reload reads the next file beside nothing old
  entries_.clear();
  names_.Clear();
  sections_.clear();
}

void IniTable::Parse(std::string text) {
  Clear();
  text_ = std::move(text);
  if (text_.empty()) return;
  if (text_.back() != '\n') text_.push_back('\n');
  // Pieces are 32-bit offsets; files are smaller than 4 GiB, converted texts as well.
  if (text_.size() > UINT32_MAX) throw std::length_error("INI text too long");

  const std::string_view all(text_);
  const IniCodePage& page = *codePage_;
  std::size_t current = kNoSection;
  IniLineEnds lineEnds(page, all);
  for (std::size_t position = 0; position < all.size();) {
    std::size_t end = kNotFound;
    std::size_t terminator = 0;
    if (!lineEnds.Next(position, end, terminator)) break;
    ParseLine(all.substr(position, end - position), current);
    position = end + terminator;
  }
  for (Section& section : sections_) MergeRepeatedKeys(section);
}

void IniTable::ParseLine(std::string_view line, std::size_t& current) {
  // A line starts at a character boundary and trimming takes single-byte blanks only, so
  // searches within the trimmed line can walk its characters from its first byte.
  line = TrimBlanks(line, kIniBlanks);
  if (line.empty() || line.front() == ';') return;

  if (line.front() == '[') {
    std::size_t close = FindIniByte(*codePage_, line, 1, ']');
    if (close != kNotFound) {
      std::string_view name = line.substr(1, close - 1);
      if (name.size() > kMaxSectionName) {
        // Longer names cannot be asked for through the callers' buffers; rather than cut
        // such a name into another section's, the header opens nothing and its entries
        // are dropped like those before the first header.
        current = kNoSection;
        return;
      }
      // A repeated section keeps the name of its first block and the keys of its last: the
      // entries of an earlier block stay in entries_, unused.
      const std::uint32_t number = names_.Add(name);
      if (number == sections_.size()) sections_.emplace_back();
      sections_[number] = Section{static_cast<std::uint32_t>(entries_.size()), 0};
      current = number;
      return;
    }
  }

  std::size_t equals = FindIniByte(*codePage_, line, 0, '=');
  if (equals == kNotFound || current == kNoSection) return;
  entries_.push_back(Entry{PieceOf(TrimBlanks(line.substr(0, equals), kIniBlanks)), PieceOf(line.substr(equals + 1))});
  ++sections_[current].count;
}

// A repeated key keeps its first spelling and its last value.
void IniTable::MergeRepeatedKeys(Section& section) {
  const IniCodePage& page = *codePage_;
  auto begin = entries_.begin() + section.first;
  auto end = begin + section.count;
  std::sort(begin, end, KeyLess{*this});
  auto kept = begin;
  for (auto i = begin; i != end;) {
    auto last = i;
    while (last + 1 != end && CompareIniNames(page, Text(i->key), Text((last + 1)->key)) == 0) ++last;
    *kept++ = Entry{i->key, last->value};
    i = last + 1;
  }
  section.count = static_cast<std::uint32_t>(kept - begin);
}

const IniTable::Section* IniTable::FindSection(std::string_view name) const {
  const std::uint32_t number = names_.Find(name);
  return number == IniSectionNames::kNone ? nullptr : &sections_[number];
}

const IniTable::Entry* IniTable::FindKey(const Section& section, std::string_view key) const {
  const IniCodePage& page = *codePage_;
  auto begin = entries_.begin() + section.first;
  auto end = begin + section.count;
  auto found = std::lower_bound(
      begin, end, key, [&](const Entry& e, std::string_view k) { return CompareIniNames(page, Text(e.key), k) < 0; });
  if (found == end || CompareIniNames(page, Text(found->key), key) != 0) return nullptr;
  return &*found;
}

bool IniTable::GetString(const char* section, const char* key, const char* defaultText, char* output,
                         std::int32_t size) const {
  if (!output) return false;
  // Everything is looked up before the output is written: callers may pass the key (or
  // the default) in the output buffer itself.
  const Section* found = section ? FindSection(section) : nullptr;
  if (!found) {
    CopyBounded(output, size, defaultText ? defaultText : "");
    return false;
  }
  if (!key) {
    WriteKeyList(*found, output, size);
    return true;
  }
  const Entry* entry = FindKey(*found, key);
  CopyBounded(output, size, entry ? Text(entry->value) : std::string_view());
  return true;
}

void IniTable::WriteKeyList(const Section& section, char* output, std::int32_t size) const {
  if (size <= 0) return;
  const std::size_t room = static_cast<std::size_t>(size);
  if (section.count == 0) {
    output[0] = '\0';
    if (room >= 2) output[1] = '\0';
    return;
  }
  // Names, each closed by a zero, then one more zero; a list longer than the buffer is cut
  // without closing zeros.
  std::size_t written = 0;
  auto put = [&](std::string_view bytes) {
    std::size_t length = std::min(bytes.size(), room - written);
    std::memcpy(output + written, bytes.data(), length);
    written += length;
  };
  const Entry* entry = entries_.data() + section.first;
  for (std::size_t i = 0; i < section.count && written < room; ++i) {
    put(Text(entry[i].key));
    put(std::string_view("", 1));
  }
  put(std::string_view("", 1));
}

void IniTable::AppendSectionNames(std::vector<const char*>& list) const { names_.AppendInNameOrder(list); }

bool IniTable::ValueOffset(const char* section, const char* key, std::size_t& offset) const {
  const Section* found = section && key ? FindSection(section) : nullptr;
  const Entry* entry = found ? FindKey(*found, key) : nullptr;
  if (!entry) return false;
  offset = entry->value.offset;
  return true;
}
