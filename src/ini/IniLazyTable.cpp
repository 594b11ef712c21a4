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
void ForEachLine(IniLineEnds& lineEnds, std::string_view text, std::size_t position, std::size_t end, OnLine onLine) {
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
void FindSingleByteHeaders(std::string_view text, std::size_t crLfEnd, OnHeader onHeader) {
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
  lineStarts_.clear();
  crLfEnd_ = 0;
  bytesSearched_ = 0;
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
    crLfEnd_ = SingleByteCrLfEnd(all);
    FindSingleByteHeaders(all, crLfEnd_, onHeader);
  } else {
    // The walk learns where the last CR LF ends, which every later walk of a block is told.
    IniLineEnds lineEnds(page, all);
    ForEachLine(lineEnds, all, 0, all.size(), [&](std::size_t start, std::string_view line) {
      line = TrimBlanks(line, kIniBlanks);
      if (line.empty() || line.front() != '[') return;
      std::size_t close = FindIniByte(page, line, 1, ']');
      if (close != kNotFound) onHeader(start, line.substr(1, close - 1));
    });
    crLfEnd_ = lineEnds.CrLfEnd();
    bytesSearched_ += lineEnds.BytesSearched();
  }
  keys_.resize(headers_.size());
}

// The walks of a block are told where the last CR LF ends: each searches its block alone.
template <class OnLine>
void IniLazyTable::ForEachLineOf(std::uint32_t header, OnLine onLine) const {
  const Block block = BlockOf(header);
  IniLineEnds lineEnds(*codePage_, text_, crLfEnd_);
  ForEachLine(lineEnds, text_, block.start, block.end, onLine);
  bytesSearched_ += lineEnds.BytesSearched();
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
    ForEachLineOf(header,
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
// among the block's lines of the whole text, whose starts are noted on the first lookup of
// the block (a checker asks for the line of every key of a section).
bool IniLazyTable::ValueOffset(const char* section, const char* key, std::size_t& offset) const {
  const std::uint32_t found = section ? FindLastHeader(section) : kNoHeader;
  std::size_t inBlock = 0;
  if (found == kNoHeader || !KeysOf(found).ValueOffset(section, key, inBlock)) return false;
  if (lineStarts_.size() != headers_.size()) lineStarts_.resize(headers_.size());
  std::vector<LineStart>& lines = lineStarts_[found];
  if (lines.empty()) {
    std::uint32_t lineInBlock = 0;
    ForEachLineOf(found, [&](std::size_t start, std::string_view line) {
      lines.push_back(LineStart{lineInBlock, static_cast<std::uint32_t>(start)});
      lineInBlock += static_cast<std::uint32_t>(line.size() + 2);
    });
  }
  // The last line that starts at or before the value: the value lies within it.
  auto after = std::upper_bound(lines.begin(), lines.end(), inBlock,
                                [](std::size_t at, const LineStart& line) { return at < line.inBlock; });
  if (after == lines.begin()) return false;
  const LineStart& line = *(after - 1);
  offset = line.inText + (inBlock - line.inBlock);
  return true;
}
