#include "ini/ProfileTextEdit.h"

#include <map>

#include "base/TrimBlanks.h"
#include "ini/IniCodePage.h"
#include "ini/IniNameOrder.h"
#include "ini/IniTextScan.h"

namespace {

constexpr std::size_t kNotFound = std::string_view::npos;
// Longer section names open nothing for the reader.
constexpr std::size_t kMaxSectionName = 259;

// True when the last byte of text is a lead byte without its trail byte: whatever follows
// would be read as part of that character.
bool EndsInLeadByte(const IniCodePage& page, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) i += page.IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
  return i > text.size();
}

bool SafeText(const IniCodePage& page, std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == kNotFound && !EndsInLeadByte(page, text);
}

enum class Ending { CrLf, Lf, Added };  // Added: the LF the reader puts after a last line

// One line as the reader splits the text, with what it holds.
struct Line {
  std::size_t start = 0;  // first byte
  std::size_t next = 0;   // first byte of the next line
  Ending ending = Ending::Lf;
  bool isHeader = false;  // "[" ... "]": ends the block before it
  bool opens = false;     // a header whose section the reader keeps
  std::string_view name;  // of a header
  bool isKey = false;
  std::string_view key;
  std::size_t valueStart = 0;  // of a key line: after the "="
  std::size_t valueEnd = 0;    // before the blanks that end the line
};

// The lines of text, split as the reader splits it after ending a last line without a
// line end: the CR of a last line that ends in CR alone takes that LF into a CR LF.
std::vector<Line> SplitLines(const IniCodePage& page, std::string_view text) {
  std::string readerText(text);
  const bool added = !readerText.empty() && readerText.back() != '\n';
  if (added) readerText.push_back('\n');
  std::vector<Line> lines;
  IniLineEnds lineEnds(page, readerText);
  for (std::size_t position = 0; position < readerText.size();) {
    std::size_t end = kNotFound, terminator = 0;
    if (!lineEnds.Next(position, end, terminator)) break;
    Line line;
    line.start = position;
    line.next = end + terminator;
    line.ending = terminator == 2 ? Ending::CrLf : Ending::Lf;
    if (added && line.next == readerText.size() && line.ending == Ending::Lf) line.ending = Ending::Added;

    std::string_view whole = std::string_view(readerText).substr(position, end - position);
    std::string_view trimmed = TrimBlanks(whole, kIniBlanks);
    const std::size_t offset = position + static_cast<std::size_t>(trimmed.data() - whole.data());
    if (!trimmed.empty() && trimmed.front() != ';') {
      std::size_t close = trimmed.front() == '[' ? FindIniByte(page, trimmed, 1, ']') : kNotFound;
      if (close != kNotFound) {
        line.isHeader = true;
        std::string_view name = trimmed.substr(1, close - 1);
        line.opens = name.size() <= kMaxSectionName;
        line.name = text.substr(offset + 1, name.size());
      } else {
        std::size_t equals = FindIniByte(page, trimmed, 0, '=');
        if (equals != kNotFound) {
          line.isKey = true;
          std::string_view key = TrimBlanks(trimmed.substr(0, equals), kIniBlanks);
          line.key = text.substr(offset + static_cast<std::size_t>(key.data() - trimmed.data()), key.size());
          line.valueStart = offset + equals + 1;
          line.valueEnd = offset + trimmed.size();
        }
      }
    }
    lines.push_back(line);
    position = line.next;
  }
  return lines;
}

struct NameLess {
  const IniCodePage& page;
  bool operator()(std::string_view a, std::string_view b) const { return CompareIniNames(page, a, b) < 0; }
};

// The keys to set in one section, in the order of their first entry, each with its last value.
struct SectionEdit {
  SectionEdit(std::string_view name, const NameLess& less) : name(name), keyIndex(less) {}
  std::string_view name;
  std::vector<std::pair<std::string_view, std::string_view>> keys;
  std::map<std::string_view, std::size_t, NameLess> keyIndex;  // into keys
  std::size_t header = kNotFound;                              // the header line of the section's last block
  std::vector<std::size_t> keyLines;                           // per key: its last line in that block, or kNotFound
};

// The line end for new lines that go in before line `before` (lines.size(): at the end),
// such that the reader splits them there and every old line as before. Where the reader
// still finds a CR LF further on, only CR LF ends a line; after the last CR LF only LF does,
// and a CR LF there would join the LF lines before it into one. In between, the file's own.
class NewLines {
 public:
  explicit NewLines(const std::vector<Line>& lines) : crLfFrom_(lines.size() + 1, false), lfSince_(lines.size() + 1) {
    for (std::size_t i = lines.size(); i-- > 0;) crLfFrom_[i] = crLfFrom_[i + 1] || lines[i].ending == Ending::CrLf;
    bool sawCrLf = false, sawLf = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      lfSince_[i] = sawCrLf && !sawLf ? Since::None : !sawCrLf ? Since::NoCrLf : Since::Lf;
      if (lines[i].ending == Ending::CrLf)
        sawCrLf = true, sawLf = false;
      else if (lines[i].ending == Ending::Lf)
        sawLf = true;
    }
    lfSince_[lines.size()] = sawCrLf && !sawLf ? Since::None : !sawCrLf ? Since::NoCrLf : Since::Lf;
  }
  const char* Before(std::size_t line) const {
    if (crLfFrom_[line]) return "\r\n";
    return lfSince_[line] == Since::None ? "\r\n" : "\n";
  }

 private:
  // Before a line: what the lines since the last CR LF ended in.
  enum class Since { NoCrLf, None, Lf };
  std::vector<bool> crLfFrom_;  // a line from here on ends in CR LF
  std::vector<Since> lfSince_;
};

void AppendLine(std::string& out, std::string_view key, std::string_view value, const char* newline) {
  out.append(key.data(), key.size()).append("=").append(value.data(), value.size()).append(newline);
}

}  // namespace

bool CanRepresentProfileEntry(const IniCodePage& page, const ProfileEntry& entry) {
  const std::string_view section(entry.section), key(entry.key), value(entry.value);
  if (!SafeText(page, section) || !SafeText(page, key) || !SafeText(page, value)) return false;
  if (section.size() > kMaxSectionName || FindIniByte(page, section, 0, ']') != kNotFound) return false;
  // A line that starts with "[" is a header as soon as a "]" follows, in the value too.
  if (TrimBlanks(key, kIniBlanks) != key || FindIniByte(page, key, 0, '=') != kNotFound ||
      (!key.empty() && (key.front() == ';' || key.front() == '[')))
    return false;
  return value.empty() || kIniBlanks.find(value.back()) == std::string_view::npos;
}

bool PlanProfileEdit(const IniCodePage& page, std::string_view text, const std::vector<ProfileEntry>& entries,
                     std::vector<TextSplice>& splices) {
  splices.clear();
  for (const ProfileEntry& entry : entries)
    if (!CanRepresentProfileEntry(page, entry)) return false;

  // Group the entries by section under the name order; sections in order of first entry.
  NameLess less{page};
  std::vector<SectionEdit> sections;
  std::map<std::string_view, std::size_t, NameLess> sectionIndex(less);
  for (const ProfileEntry& entry : entries) {
    auto found = sectionIndex.emplace(entry.section, sections.size());
    if (found.second) sections.emplace_back(entry.section, less);
    SectionEdit& section = sections[found.first->second];
    auto key = section.keyIndex.emplace(entry.key, section.keys.size());
    if (key.second)
      section.keys.emplace_back(entry.key, entry.value);
    else
      section.keys[key.first->second].second = entry.value;
  }

  const std::vector<Line> lines = SplitLines(page, text);
  // The reader keeps the keys of a section's last block only.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].opens) continue;
    auto found = sectionIndex.find(lines[i].name);
    if (found != sectionIndex.end()) sections[found->second].header = i;
  }
  std::vector<std::size_t> blockEnd(lines.size(), lines.size());
  for (SectionEdit& section : sections) {
    section.keyLines.assign(section.keys.size(), kNotFound);
    if (section.header == kNotFound) continue;
    std::size_t i = section.header + 1;
    for (; i < lines.size() && !lines[i].isHeader; ++i) {
      if (!lines[i].isKey) continue;
      auto found = section.keyIndex.find(lines[i].key);
      if (found != section.keyIndex.end()) section.keyLines[found->second] = i;  // the last value wins
    }
    blockEnd[section.header] = i;
  }

  // Replaced values by line; new lines by the line they go in before.
  std::map<std::size_t, std::string_view> replaced;
  std::map<std::size_t, std::vector<const SectionEdit*>> added;
  for (const SectionEdit& section : sections) {
    std::size_t before = section.header == kNotFound ? lines.size() : blockEnd[section.header];
    bool adds = section.header == kNotFound;
    for (std::size_t k = 0; k < section.keys.size(); ++k) {
      if (section.keyLines[k] != kNotFound)
        replaced[section.keyLines[k]] = section.keys[k].second;
      else
        adds = true;
    }
    if (adds) added[before].push_back(&section);
  }

  const NewLines newLines(lines);
  // Where the reader stops: the end of the text, or the start of a last line whose line end
  // it never finds (the trail byte of a lead byte at the end). New lines at the end go
  // there, before that line, which the reader still drops.
  const std::size_t stop = lines.empty() ? 0 : lines.back().next;
  const bool droppedTail = stop < text.size();
  auto insertion = [&](std::size_t before) {
    const char* newline = newLines.Before(before);
    std::string inserted;
    if (before == lines.size() && !lines.empty() && !droppedTail) {
      // A last line without its line end gets one first, as the reader would end it.
      if (lines.back().ending == Ending::Added)
        inserted = newline;
      else if (text.back() == '\r')
        inserted = "\n";
    }
    // New keys of the block that ends here first: after a new header they would be its own.
    for (const SectionEdit* section : added[before]) {
      if (section->header == kNotFound) continue;
      for (std::size_t k = 0; k < section->keys.size(); ++k)
        if (section->keyLines[k] == kNotFound)
          AppendLine(inserted, section->keys[k].first, section->keys[k].second, newline);
    }
    for (const SectionEdit* section : added[before]) {
      if (section->header != kNotFound) continue;
      inserted.append("[").append(section->name.data(), section->name.size()).append("]").append(newline);
      for (const auto& key : section->keys) AppendLine(inserted, key.first, key.second, newline);
    }
    std::size_t at = before < lines.size() ? lines[before].start : droppedTail ? stop : text.size();
    splices.push_back(TextSplice{at, at, inserted});
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (added.count(i)) insertion(i);
    auto value = replaced.find(i);
    if (value != replaced.end())
      splices.push_back(TextSplice{lines[i].valueStart, lines[i].valueEnd, std::string(value->second)});
  }
  if (added.count(lines.size())) insertion(lines.size());
  return true;
}

std::string ApplySplices(std::string_view text, const std::vector<TextSplice>& splices) {
  std::string out;
  std::size_t extra = 0;
  for (const TextSplice& splice : splices) extra += splice.text.size();
  out.reserve(text.size() + extra);
  std::size_t copied = 0;
  for (const TextSplice& splice : splices) {
    out.append(text.substr(copied, splice.start - copied)).append(splice.text);
    copied = splice.end;
  }
  out.append(text.substr(copied));
  return out;
}

bool EditProfileText(const IniCodePage& page, std::string_view text, const std::vector<ProfileEntry>& entries,
                     std::string& edited) {
  std::vector<TextSplice> splices;
  if (!PlanProfileEdit(page, text, entries, splices)) return false;
  edited = ApplySplices(text, splices);
  return true;
}
