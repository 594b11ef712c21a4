#include "front/ProfileTextEdit.h"

#include <map>

#include "ini/IniCodePage.h"
#include "ini/IniNameOrder.h"
#include "ini/IniTextScan.h"

namespace {

constexpr std::size_t kNotFound = std::string_view::npos;
// Longer section names open nothing for the reader.
constexpr std::size_t kMaxSectionName = 259;

bool IsBlank(char c) { return c == '\n' || c == '\t' || c == ' '; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// True when the last byte of text is a lead byte without its trail byte: whatever follows
// would be read as part of that character.
bool EndsInLeadByte(const IniCodePage& page, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) i += page.IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
  return i > text.size();
}

// One line as the reader splits the text, with what it holds.
struct Line {
  std::size_t start = 0;  // first byte
  std::size_t end = 0;    // first byte of its terminator (or the end of the text)
  std::size_t next = 0;   // first byte of the next line
  bool isHeader = false;  // "[" ... "]": ends the section before it
  std::string_view name;  // of a header; empty when the header opens nothing
  std::string_view key;   // of a key line
  std::size_t valueStart = 0;
};

struct NameLess {
  const IniCodePage& page;
  bool operator()(std::string_view a, std::string_view b) const { return CompareIniNames(page, a, b) < 0; }
};

bool SafeText(const IniCodePage& page, std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == kNotFound && !EndsInLeadByte(page, text);
}

bool SafeEntry(const IniCodePage& page, const ProfileEntry& entry) {
  const std::string_view section(entry.section), key(entry.key), value(entry.value);
  if (!SafeText(page, section) || !SafeText(page, key) || !SafeText(page, value)) return false;
  if (section.size() > kMaxSectionName || TrimBlanks(section) != section || section.find(']') != kNotFound)
    return false;
  if (key.empty() || TrimBlanks(key) != key || key.find('=') != kNotFound || key.front() == ';' || key.front() == '[')
    return false;
  // A blank after "=" is a part of the value to this reader, but not to every writer.
  return value.empty() || (value.front() != ' ' && value.front() != '\t');
}

// The lines of text as the reader finds them; false for a text that mixes line ends.
bool SplitLines(const IniCodePage& page, std::string_view text, std::vector<Line>& lines, bool& crLf) {
  IniLineEnds lineEnds(page, text);
  bool sawCrLf = false, sawLf = false;
  for (std::size_t position = 0; position < text.size();) {
    std::size_t end = kNotFound;
    std::size_t terminator = 0;
    if (!lineEnds.Next(position, end, terminator)) {
      // The last line without a line end (the reader adds one).
      end = text.size();
      terminator = 0;
    }
    (terminator == 2 ? sawCrLf : sawLf) |= terminator != 0;
    if (terminator == 2 && FindIniByte(page, text.substr(position, end - position), 0, '\n') != kNotFound)
      return false;  // an LF inside a line: the reader joins it to the next
    Line line;
    line.start = position;
    line.end = end;
    line.next = end + terminator;
    lines.push_back(line);
    position = end + terminator;
  }
  crLf = sawCrLf;
  return !(sawCrLf && sawLf);
}

// What the reader makes of line; false where another writer could read it otherwise.
bool ReadLine(const IniCodePage& page, std::string_view text, Line& line) {
  std::string_view trimmed = TrimBlanks(text.substr(line.start, line.end - line.start));
  if (trimmed.empty() || trimmed.front() == ';') return true;
  if (trimmed.front() == '[') {
    std::size_t close = FindIniByte(page, trimmed, 1, ']');
    if (close != kNotFound) {
      line.isHeader = true;
      std::string_view name = trimmed.substr(1, close - 1);
      if (TrimBlanks(name) != name || close + 1 != trimmed.size()) return false;
      if (name.size() <= kMaxSectionName) line.name = name;
      return true;
    }
  }
  std::size_t equals = FindIniByte(page, trimmed, 0, '=');
  if (equals == kNotFound) return true;
  line.key = TrimBlanks(trimmed.substr(0, equals));
  line.valueStart = static_cast<std::size_t>(trimmed.data() - text.data()) + equals + 1;
  std::string_view value = trimmed.substr(equals + 1);
  return value.empty() || (value.front() != ' ' && value.front() != '\t');
}

// The keys to set in one section, in the order of their first entry, each with its last value.
struct SectionEdit {
  SectionEdit(std::string_view name, const NameLess& less) : name(name), keyIndex(less) {}
  std::string_view name;
  std::vector<std::pair<std::string_view, std::string_view>> keys;
  std::map<std::string_view, std::size_t, NameLess> keyIndex;  // into keys
  std::size_t header = kNotFound;  // the section's header line, when it has one
  std::vector<std::size_t> keyLines;  // per key: the line that holds it, or kNotFound
};

}  // namespace

bool EditProfileText(const IniCodePage& page, std::string_view text, const std::vector<ProfileEntry>& entries,
                     std::string& edited) {
  if (text.find('\0') != kNotFound || (!text.empty() && text.back() == '\r') || EndsInLeadByte(page, text))
    return false;
  for (const ProfileEntry& entry : entries)
    if (!SafeEntry(page, entry)) return false;

  std::vector<Line> lines;
  bool crLf = false;
  if (!SplitLines(page, text, lines, crLf)) return false;
  for (Line& line : lines)
    if (!ReadLine(page, text, line)) return false;

  // Group the entries by section under the name order; sections in order of first entry.
  NameLess less{page};
  std::vector<SectionEdit> sections;
  std::map<std::string_view, std::size_t, NameLess> sectionIndex(less);
  for (const ProfileEntry& entry : entries) {
    auto found = sectionIndex.emplace(entry.section, sections.size());
    if (found.second) sections.emplace_back(entry.section, less);
    SectionEdit& section = sections[found.first->second];
    auto key = section.keyIndex.emplace(entry.key, section.keys.size());
    if (key.second) section.keys.emplace_back(entry.key, entry.value);
    else section.keys[key.first->second].second = entry.value;
  }

  // The header of every edited section; a section the file gives twice is not for us.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].isHeader || lines[i].name.data() == nullptr) continue;
    auto found = sectionIndex.find(lines[i].name);
    if (found == sectionIndex.end()) continue;
    SectionEdit& section = sections[found->second];
    if (section.header != kNotFound) return false;
    section.header = i;
  }
  // Which line holds each edited key; a key given twice in its section is not for us.
  std::vector<std::size_t> blockEnd(lines.size() + 1, lines.size());
  for (SectionEdit& section : sections) {
    section.keyLines.assign(section.keys.size(), kNotFound);
    if (section.header == kNotFound) continue;
    std::size_t i = section.header + 1;
    for (; i < lines.size() && !lines[i].isHeader; ++i) {
      if (lines[i].key.data() == nullptr) continue;
      auto found = section.keyIndex.find(lines[i].key);
      if (found == section.keyIndex.end()) continue;
      if (section.keyLines[found->second] != kNotFound) return false;
      section.keyLines[found->second] = i;
    }
    blockEnd[section.header] = i;
  }

  // What goes where: replaced values by line, new keys before the line that ends their section.
  std::map<std::size_t, std::string_view> replaced;
  std::map<std::size_t, std::vector<const std::pair<std::string_view, std::string_view>*>> added;
  std::vector<const SectionEdit*> appended;
  for (const SectionEdit& section : sections) {
    if (section.header == kNotFound) {
      appended.push_back(&section);
      continue;
    }
    for (std::size_t k = 0; k < section.keys.size(); ++k) {
      if (section.keyLines[k] != kNotFound) replaced[section.keyLines[k]] = section.keys[k].second;
      else added[blockEnd[section.header]].push_back(&section.keys[k]);
    }
  }

  const char* const newline = crLf ? "\r\n" : "\n";
  edited.clear();
  edited.reserve(text.size() + entries.size() * 64);
  auto addKeys = [&](std::size_t before) {
    auto found = added.find(before);
    if (found == added.end()) return;
    for (const auto* key : found->second) {
      edited.append(key->first.data(), key->first.size()).append("=");
      edited.append(key->second.data(), key->second.size()).append(newline);
    }
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    addKeys(i);
    const Line& line = lines[i];
    auto value = replaced.find(i);
    if (value == replaced.end()) {
      edited.append(text.substr(line.start, line.next - line.start));
    } else {
      edited.append(text.substr(line.start, line.valueStart - line.start));
      edited.append(value->second.data(), value->second.size());
      edited.append(text.substr(line.end, line.next - line.end));
    }
    // The last line ends as the reader would end it before anything follows it.
    if (line.next == text.size() && line.end == line.next && (added.count(lines.size()) || !appended.empty()))
      edited.append(newline);
  }
  addKeys(lines.size());
  for (const SectionEdit* section : appended) {
    edited.append("[").append(section->name.data(), section->name.size()).append("]").append(newline);
    for (const auto& key : section->keys) {
      edited.append(key.first.data(), key.first.size()).append("=");
      edited.append(key.second.data(), key.second.size()).append(newline);
    }
  }
  return true;
}
