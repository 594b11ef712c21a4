#include "ini/IniLazyTable.h"

#include <algorithm>
#include <stdexcept>

#include "ini/IniCodePage.h"
#include "ini/IniTextScan.h"

namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

bool IsBlank(char c) { return c == '\n' || c == '\t' || c == ' '; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Walks the lines of text from position up to end exactly as a whole-text parse splits
// them: at CR LF as long as one is left anywhere after the position, only then at LF.
// Whether one is left depends on the position alone, so a walk may start at any line.
template <class OnLine>
void ForEachLine(const IniCodePage& page, std::string_view text, std::size_t position, std::size_t end,
                 OnLine onLine) {
  bool crLfLeft = true;
  while (position < end) {
    std::size_t lineEnd = kNotFound;
    std::size_t terminator = 2;
    if (crLfLeft) {
      lineEnd = FindIniCrLf(page, text, position);
      crLfLeft = lineEnd != kNotFound;
    }
    if (!crLfLeft) {
      lineEnd = FindIniByte(page, text, position, '\n');
      terminator = 1;
    }
    if (lineEnd == kNotFound) return;
    onLine(position, text.substr(position, lineEnd - position));
    position = lineEnd + terminator;
  }
}

}  // namespace

void IniLazyTable::Clear() {
  text_.clear();
  names_.clear();
  sections_.clear();
}

void IniLazyTable::Parse(std::string text) {
  Clear();
  text_ = std::move(text);
  if (text_.empty()) return;
  if (text_.back() != '\n') text_.push_back('\n');
  if (text_.size() > UINT32_MAX) throw std::length_error("INI text too long");

  const IniCodePage& page = *codePage_;
  const std::string_view all(text_);
  // The block being walked, when its header opened a section; used only before the next
  // push_back, which may move it.
  Section* open = nullptr;
  ForEachLine(page, all, 0, all.size(), [&](std::size_t start, std::string_view line) {
    line = TrimBlanks(line);
    if (line.empty() || line.front() != '[') return;
    std::size_t close = FindIniByte(page, line, 1, ']');
    if (close == kNotFound) return;
    if (open) open->blockEnd = static_cast<std::uint32_t>(start);
    open = nullptr;
    std::string_view name = line.substr(1, close - 1);
    // IniTable drops the keys under a longer name; such a header only ends a block.
    if (name.size() > IniTable::kMaxSectionName) return;
    sections_.push_back(Section{IniNameOrderKey(page, name), static_cast<std::uint32_t>(name.data() - all.data()),
                                static_cast<std::uint32_t>(name.size()), static_cast<std::uint32_t>(start),
                                static_cast<std::uint32_t>(all.size()), nullptr});
    open = &sections_.back();
  });
  auto name = [&](const Section& s) { return all.substr(s.nameOffset, s.nameLength); };
  std::stable_sort(sections_.begin(), sections_.end(), [&](const Section& a, const Section& b) {
    if (a.order != b.order) return a.order < b.order;
    return CompareIniNames(page, name(a), name(b)) < 0;
  });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < sections_.size();) {
    std::size_t last = i;
    while (last + 1 < sections_.size() && sections_[i].order == sections_[last + 1].order &&
           CompareIniNames(page, name(sections_[i]), name(sections_[last + 1])) == 0)
      ++last;
    Section merged = sections_[i];
    merged.blockStart = sections_[last].blockStart;
    merged.blockEnd = sections_[last].blockEnd;
    merged.nameOffset = static_cast<std::uint32_t>(names_.size());
    names_.append(name(sections_[i])).push_back('\0');
    sections_[kept++] = merged;
    i = last + 1;
  }
  sections_.resize(kept);
}

const IniLazyTable::Section* IniLazyTable::FindSection(std::string_view name) const {
  const IniCodePage& page = *codePage_;
  const IniOrderKey order = IniNameOrderKey(page, name);
  auto stored = [&](const Section& s) { return std::string_view(names_).substr(s.nameOffset, s.nameLength); };
  auto found = std::lower_bound(sections_.begin(), sections_.end(), name, [&](const Section& s, std::string_view n) {
    return s.order != order ? s.order < order : CompareIniNames(page, stored(s), n) < 0;
  });
  if (found == sections_.end() || found->order != order || CompareIniNames(page, stored(*found), name) != 0)
    return nullptr;
  return &*found;
}

// The block's own lines, each closed by CR LF: within the block text they split as they did
// within the whole text, whatever line ends the file mixes.
const IniTable& IniLazyTable::KeysOf(const Section& section) const {
  if (!section.keys) {
    std::string block;
    block.reserve(section.blockEnd - section.blockStart + 64);
    ForEachLine(*codePage_, text_, section.blockStart, section.blockEnd, [&](std::size_t, std::string_view line) {
      block.append(line.data(), line.size()).append("\r\n");
    });
    auto keys = std::make_shared<IniTable>(*codePage_);
    keys->Parse(std::move(block));
    const_cast<Section&>(section).keys = std::move(keys);
  }
  return *section.keys;
}

bool IniLazyTable::GetString(const char* section, const char* key, const char* defaultText, char* output,
                             std::int32_t size) const {
  if (!output) return false;
  // The section is found before the output is written: callers may pass the key in it.
  const Section* found = section ? FindSection(section) : nullptr;
  if (!found) return empty_.GetString(section, key, defaultText, output, size);
  return KeysOf(*found).GetString(section, key, defaultText, output, size);
}

void IniLazyTable::AppendSectionNames(std::vector<const char*>& list) const {
  list.reserve(list.size() + sections_.size());
  for (const Section& section : sections_) list.push_back(names_.data() + section.nameOffset);
}
