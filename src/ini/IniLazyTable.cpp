#include "ini/IniLazyTable.h"

#include <algorithm>
#include <stdexcept>

#include "base/TrimBlanks.h"
#include "ini/ByteSearch.h"
#include "ini/IniCodePage.h"
#include "ini/IniNameOrder.h"
#include "ini/IniTextScan.h"

namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

// Walks the lines of text from position up to end exactly as a whole-text parse splits them.
template <class OnLine>
void ForEachLine(const IniCodePage& page, std::string_view text, std::size_t position, std::size_t end, OnLine onLine) {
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
  const char* const textEnd = begin + text.size();
  for (const char* open = FindByteInRange(begin, textEnd, '['); open; open = FindByteInRange(open + 1, textEnd, '[')) {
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
    // The first "]" before the end of the line: its CR LF, or its LF after the last CR LF.
    // A header's line is short, so a walk byte by byte costs less than searching for the
    // line's end and then for the bracket; the text ends in LF, so every walk ends.
    const char* close = open + 1;
    while (*close != ']' && !(*close == '\n' && (!crLfLines || close[-1] == '\r'))) ++close;
    if (*close != ']') continue;
    onHeader(start, text.substr(at + 1, static_cast<std::size_t>(close - open) - 1));
  }
}

}  // namespace

void IniLazyTable::Clear() {
  std::string().swap(text_);  // frees it: a reload reads the next file beside nothing old
  headers_.clear();
  indexed_ = false;
  names_.Clear();
  lastHeaderOf_.clear();
  namesCompared_ = 0;
  lastLookupValid_ = false;
  keys_.clear();
}

void IniLazyTable::Parse(std::string text) {
  Clear();
  text_ = std::move(text);
  if (text_.empty()) return;
  if (text_.back() != '\n') text_.push_back('\n');
  if (text_.size() > UINT32_MAX) throw std::length_error("INI text too long");

  const IniCodePage& page = *codePage_;
  const std::string_view all(text_);
  // Room for a header every 64 bytes, so that the list of a file of a thousand sections does
  // not move a dozen times on its way (each move a round of the system's heap); a huge file
  // reserves no more than 65536 and grows past them as it must.
  headers_.reserve(std::min<std::size_t>(text_.size() / 64 + 16, std::size_t{1} << 16));
  auto onHeader = [&](std::size_t start, std::string_view name) {
    headers_.push_back(Header{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(name.data() - text_.data()),
                              static_cast<std::uint32_t>(name.size())});
  };
  if (!page.HasLeadBytes()) {
    FindSingleByteHeaders(all, onHeader);
  } else {
    ForEachLine(page, all, 0, all.size(), [&](std::size_t start, std::string_view line) {
      line = TrimBlanks(line, kIniBlanks);
      if (line.empty() || line.front() != '[') return;
      std::size_t close = FindIniByte(page, line, 1, ']');
      if (close != kNotFound) onHeader(start, line.substr(1, close - 1));
    });
  }
  keys_.resize(headers_.size());
}

// Every header ends the block before it, whatever it opens.
IniLazyTable::Block IniLazyTable::BlockOf(std::uint32_t header) const {
  const std::size_t next = std::size_t{header} + 1;
  return Block{headers_[header].lineStart,
               next < headers_.size() ? headers_[next].lineStart : static_cast<std::uint32_t>(text_.size())};
}

// A repeated section keeps the name of its first header and the block of its last. IniTable
// drops the keys under a longer name: such a header only ends a block.
void IniLazyTable::IndexNames() const {
  if (indexed_) return;
  for (std::uint32_t header = 0; header < headers_.size(); ++header) {
    const std::string_view name = NameOf(headers_[header]);
    if (name.size() > IniTable::kMaxSectionName) continue;
    const std::uint32_t number = names_.Add(name);
    if (number == lastHeaderOf_.size()) lastHeaderOf_.push_back(header);
    lastHeaderOf_[number] = header;
  }
  indexed_ = true;
}

namespace {

// Lookups of this many different names compare them with the headers one by one; the next
// one hashes every name.
constexpr unsigned kNamesComparedOneByOne = 4;

}  // namespace

std::uint32_t IniLazyTable::FindLastHeader(const char* section) const {
  const std::string_view name(section);
  if (!indexed_) {
    if (lastLookupValid_ && name == lastLookup_) return lastAnswer_;
    if (namesCompared_ < kNamesComparedOneByOne) {
      ++namesCompared_;
      std::uint32_t found = kNoHeader;
      if (name.size() <= IniTable::kMaxSectionName) {
        for (std::size_t header = headers_.size(); header-- > 0;) {
          const Header& candidate = headers_[header];
          // Names of the same characters have the same byte length (a pair never folds to a single byte).
          if (candidate.nameLength == name.size() && SameIniName(*codePage_, NameOf(candidate), name)) {
            found = static_cast<std::uint32_t>(header);
            break;
          }
        }
      }
      lastLookup_.assign(name.data(), name.size());
      lastAnswer_ = found;
      lastLookupValid_ = true;
      return found;
    }
    IndexNames();
  }
  const std::uint32_t number = names_.Find(name);
  return number == IniSectionNames::kNone ? kNoHeader : lastHeaderOf_[number];
}

// The block's own lines, each closed by CR LF: within the block text they split as they did
// within the whole text, whatever line ends the file mixes.
const IniTable& IniLazyTable::KeysOf(std::uint32_t header) const {
  std::unique_ptr<IniTable>& keys = keys_[header];
  if (!keys) {
    const Block block = BlockOf(header);
    std::string lines;
    lines.reserve(block.end - block.start + 64);
    ForEachLine(*codePage_, text_, block.start, block.end,
                [&](std::size_t, std::string_view line) { lines.append(line.data(), line.size()).append("\r\n"); });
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
  const std::uint32_t found = section ? FindLastHeader(section) : kNoHeader;
  if (found == kNoHeader) return empty_.GetString(section, key, defaultText, output, size);
  return KeysOf(found).GetString(section, key, defaultText, output, size);
}

void IniLazyTable::AppendSectionNames(std::vector<const char*>& list) const {
  IndexNames();
  names_.AppendInNameOrder(list);
}

bool IniLazyTable::HeaderOffset(const char* section, std::size_t& offset) const {
  const std::uint32_t found = section ? FindLastHeader(section) : kNoHeader;
  if (found == kNoHeader) return false;
  offset = headers_[found].lineStart;
  return true;
}

// The block's table holds its lines each closed by CR LF: the value's line there is found
// again among the block's lines of the whole text.
bool IniLazyTable::ValueOffset(const char* section, const char* key, std::size_t& offset) const {
  const std::uint32_t found = section ? FindLastHeader(section) : kNoHeader;
  std::size_t inBlock = 0;
  if (found == kNoHeader || !KeysOf(found).ValueOffset(section, key, inBlock)) return false;
  const Block block = BlockOf(found);
  std::size_t lineInBlock = 0;
  bool placed = false;
  ForEachLine(*codePage_, text_, block.start, block.end, [&](std::size_t start, std::string_view line) {
    if (!placed && inBlock <= lineInBlock + line.size()) {
      offset = start + (inBlock - lineInBlock);
      placed = true;
    }
    lineInBlock += line.size() + 2;
  });
  return placed;
}
