#include "ini/IniLazyTable.h"

#include <cstring>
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

// Walks the lines of text from position up to end exactly as a whole-text parse splits them.
template <class OnLine>
void ForEachLine(const IniCodePage& page, std::string_view text, std::size_t position, std::size_t end,
                 OnLine onLine) {
  IniLineEnds lineEnds(page, text);
  while (position < end) {
    std::size_t lineEnd = kNotFound;
    std::size_t terminator = 0;
    if (!lineEnds.Next(position, lineEnd, terminator)) return;
    onLine(position, text.substr(position, lineEnd - position));
    position = lineEnd + terminator;
  }
}


// The header lines of a single-byte text, found from its "[" bytes rather than line by line:
// a "[" starts a header when only blanks stand between it and the start of its line and a
// "]" follows within the line. Lines end at CR LF up to the last CR LF of the text and at LF
// after it; before that point an LF alone is a part of its line, and a blank to trimming.
template <class OnHeader>
void FindSingleByteHeaders(std::string_view text, OnHeader onHeader) {
  std::size_t crLfEnd = 0;  // the end of the last CR LF
  for (std::size_t i = text.size(); i >= 2; --i) {
    if (text[i - 1] == '\n' && text[i - 2] == '\r') {
      crLfEnd = i;
      break;
    }
  }
  const char* const begin = text.data();
  for (const char* open = static_cast<const char*>(std::memchr(begin, '[', text.size())); open;
       open = static_cast<const char*>(std::memchr(open + 1, '[', text.size() - (open + 1 - begin)))) {
    const std::size_t at = static_cast<std::size_t>(open - begin);
    const bool crLfLines = at < crLfEnd;
    std::size_t start = at;
    bool lineStart = true;
    while (start > 0) {
      char before = text[start - 1];
      if (before == ' ' || before == '\t') {
        --start;
      } else if (before == '\n' && crLfLines && !(start >= 2 && text[start - 2] == '\r')) {
        --start;  // an LF alone inside a line ended by CR LF
      } else {
        lineStart = before == '\n';
        break;
      }
    }
    if (!lineStart) continue;
    // The end of the line: its CR LF, or its LF after the last CR LF.
    std::size_t end = at;
    do {
      end = text.find('\n', end + 1);
    } while (crLfLines && text[end - 1] != '\r');
    if (crLfLines) --end;
    std::size_t close = text.find(']', at + 1);
    if (close >= end) continue;
    onHeader(start, text.substr(at + 1, close - at - 1));
  }
}

}  // namespace

void IniLazyTable::Clear() {
  std::string().swap(text_);  // frees it: a reload reads the next file beside nothing old
  names_.Clear();
  blocks_.clear();
  openBlock_ = kNoBlock;
  keys_.clear();
}

// Every header ends the block before it, whatever it opens. A repeated section keeps the
// name of its first header and the block of its last.
void IniLazyTable::AddHeader(std::size_t lineStart, std::string_view name) {
  if (openBlock_ != kNoBlock) blocks_[openBlock_].end = static_cast<std::uint32_t>(lineStart);
  openBlock_ = kNoBlock;
  // IniTable drops the keys under a longer name; such a header only ends a block.
  if (name.size() > IniTable::kMaxSectionName) return;
  const std::uint32_t number = names_.Add(name);
  if (number == blocks_.size()) blocks_.emplace_back();
  blocks_[number] = Block{static_cast<std::uint32_t>(lineStart), static_cast<std::uint32_t>(text_.size())};
  openBlock_ = number;
}

void IniLazyTable::Parse(std::string text) {
  Clear();
  text_ = std::move(text);
  if (text_.empty()) return;
  if (text_.back() != '\n') text_.push_back('\n');
  if (text_.size() > UINT32_MAX) throw std::length_error("INI text too long");

  const IniCodePage& page = *codePage_;
  const std::string_view all(text_);
  auto onHeader = [&](std::size_t start, std::string_view name) { AddHeader(start, name); };
  if (!page.HasLeadBytes()) {
    FindSingleByteHeaders(all, onHeader);
  } else {
    ForEachLine(page, all, 0, all.size(), [&](std::size_t start, std::string_view line) {
      line = TrimBlanks(line);
      if (line.empty() || line.front() != '[') return;
      std::size_t close = FindIniByte(page, line, 1, ']');
      if (close != kNotFound) onHeader(start, line.substr(1, close - 1));
    });
  }
  openBlock_ = kNoBlock;
  keys_.resize(blocks_.size());
}

// The block's own lines, each closed by CR LF: within the block text they split as they did
// within the whole text, whatever line ends the file mixes.
const IniTable& IniLazyTable::KeysOf(std::uint32_t section) const {
  std::unique_ptr<IniTable>& keys = keys_[section];
  if (!keys) {
    const Block& block = blocks_[section];
    std::string lines;
    lines.reserve(block.end - block.start + 64);
    ForEachLine(*codePage_, text_, block.start, block.end, [&](std::size_t, std::string_view line) {
      lines.append(line.data(), line.size()).append("\r\n");
    });
    auto parsed = std::make_unique<IniTable>(*codePage_);
    parsed->Parse(std::move(lines));
    keys = std::move(parsed);
  }
  return *keys;
}

bool IniLazyTable::GetString(const char* section, const char* key, const char* defaultText, char* output,
                             std::int32_t size) const {
  if (!output) return false;
  // The section is found before the output is written: callers may pass the key in it.
  const std::uint32_t found = section ? names_.Find(section) : IniSectionNames::kNone;
  if (found == IniSectionNames::kNone) return empty_.GetString(section, key, defaultText, output, size);
  return KeysOf(found).GetString(section, key, defaultText, output, size);
}

void IniLazyTable::AppendSectionNames(std::vector<const char*>& list) const { names_.AppendInNameOrder(list); }
