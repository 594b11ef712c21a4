// Start-up's text edit on any INI text and any entries, in ANSI under each code page and in
// UTF-16 (Latin-1 conversion), checked against a reader of its own: the rules of INI
// reading spelled out again here, with their own lead-byte and letter-case tables. An entry
// that a line can hold must be planned, one that none can must be refused; after the edit
// the reader must find every entry set and everything else as before; and the changes may
// only replace values of key lines and put whole lines in at line starts or the end.
//
// Input: one byte of mode (bits 0-2 the code page; bit 3 UTF-16, with bit 4 through a
// double-byte stand-in of code page 932), the text up to a zero byte, then the entries (see
// ReadEntries).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/Utf16StandIn.h"
#include "ini/IniCodePage.h"
#include "ini/ProfileFileEdit.h"
#include "ini/ProfileTextEdit.h"

namespace {

// A code page as the oracle knows it: lead-byte ranges and full-width capitals.
struct OraclePage {
  unsigned number;
  struct Range {
    unsigned first, last, target;
  };
  std::vector<Range> leads;  // target unused
  std::vector<Range> folds;

  bool Lead(unsigned char byte) const {
    for (const Range& r : leads)
      if (byte >= r.first && byte <= r.last) return true;
    return false;
  }
  unsigned Fold(unsigned pair) const {
    for (const Range& r : folds)
      if (pair >= r.first && pair <= r.last) return r.target + (pair - r.first);
    return pair;
  }
};

const OraclePage kOraclePages[] = {
    {0, {}, {}},
    {932, {{0x81, 0x9F, 0}, {0xE0, 0xFC, 0}}, {{0x8260, 0x8279, 0x8281}}},
    {936, {{0x81, 0xFE, 0}}, {{0xA3C1, 0xA3DA, 0xA3E1}}},
    {949, {{0x81, 0xFE, 0}}, {{0xA3C1, 0xA3DA, 0xA3E1}}},
    {950, {{0x81, 0xFE, 0}}, {{0xA2CF, 0xA2E4, 0xA2E9}, {0xA2E5, 0xA2E8, 0xA340}}},
};

// Where each character of text starts.
std::vector<bool> Boundaries(const OraclePage& page, const std::string& text) {
  std::vector<bool> starts(text.size() + 1, false);
  std::size_t i = 0;
  for (; i < text.size(); i += page.Lead(static_cast<unsigned char>(text[i])) ? 2 : 1) starts[i] = true;
  if (i == text.size()) starts[i] = true;
  return starts;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The first delimiter at a character start, from a character start.
std::size_t FindChar(const OraclePage& page, const std::string& s, std::size_t from, const std::string& what) {
  const std::vector<bool> starts = Boundaries(page, s);
  for (std::size_t p = s.find(what, from); p != std::string::npos; p = s.find(what, p + 1))
    if (starts[p]) return p;
  return std::string::npos;
}

std::vector<unsigned> NameKey(const OraclePage& page, const std::string& name) {
  std::vector<unsigned> key;
  for (std::size_t i = 0; i < name.size();) {
    unsigned char byte = static_cast<unsigned char>(name[i]);
    if (page.Lead(byte) && i + 1 < name.size()) {
      key.push_back(0x10000 + page.Fold((unsigned{byte} << 8) | static_cast<unsigned char>(name[i + 1])));
      i += 2;
    } else {
      key.push_back(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
      ++i;
    }
  }
  return key;
}

struct OracleLine {
  std::size_t start, next;
  bool isKey = false;
  std::string key;
  std::size_t valueStart = 0, valueEnd = 0;
};

struct Reading {
  struct Section {
    std::string name;                                                           // first spelling
    std::map<std::vector<unsigned>, std::pair<std::string, std::string>> keys;  // spelling, value
  };
  std::map<std::vector<unsigned>, Section> sections;
  std::vector<OracleLine> lines;
  std::size_t stop = 0;  // where reading stopped: the end, or a last line without its line end
};

Reading Read(const OraclePage& page, std::string text) {
  Reading reading;
  if (text.empty()) return reading;
  const std::size_t size = text.size();
  if (text.back() != '\n') text += '\n';
  Reading::Section* current = nullptr;
  for (std::size_t position = 0; position < text.size();) {
    std::size_t end = FindChar(page, text, position, "\r\n"), terminator = 2;
    if (end == std::string::npos) end = FindChar(page, text, position, "\n"), terminator = 1;
    if (end == std::string::npos) {
      reading.stop = position;
      return reading;
    }
    OracleLine line;
    line.start = position;
    line.next = std::min(end + terminator, size);
    std::size_t first = position, last = end;
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    const std::string trimmed = text.substr(first, last - first);
    position = end + terminator;
    if (!trimmed.empty() && trimmed[0] == ';') {
      reading.lines.push_back(line);
      continue;
    }
    if (!trimmed.empty() && trimmed[0] == '[') {
      std::size_t close = FindChar(page, trimmed, 0, "]");
      if (close != std::string::npos) {
        std::string name = trimmed.substr(1, close - 1);
        current = nullptr;
        if (name.size() <= 259) {
          Reading::Section& section = reading.sections[NameKey(page, name)];
          if (section.name.empty() && section.keys.empty()) section.name = name;
          section.keys.clear();
          current = &section;
        }
        reading.lines.push_back(line);
        continue;
      }
    }
    std::size_t equals = FindChar(page, trimmed, 0, "=");
    if (equals != std::string::npos) {
      std::string key = trimmed.substr(0, equals);
      while (!key.empty() && IsBlank(key.back())) key.pop_back();
      line.isKey = true;
      line.key = key;
      line.valueStart = first + equals + 1;
      line.valueEnd = last;
      if (current) {
        auto found = current->keys.find(NameKey(page, key));
        std::string value = trimmed.substr(equals + 1);
        if (found != current->keys.end())
          found->second.second = value;
        else
          current->keys[NameKey(page, key)] = {key, value};
      }
    }
    reading.lines.push_back(line);
  }
  reading.stop = size;
  return reading;
}

bool EndsInLoneLead(const OraclePage& page, const std::string& s) { return !Boundaries(page, s)[s.size()]; }

bool Holdable(const OraclePage& page, const ProfileEntry& e) {
  for (const std::string* s : {&e.section, &e.key, &e.value}) {
    if (s->find_first_of(std::string("\r\n\0", 3)) != std::string::npos || EndsInLoneLead(page, *s)) return false;
  }
  if (e.section.size() > 259 || FindChar(page, e.section, 0, "]") != std::string::npos) return false;
  if (!e.key.empty() && (IsBlank(e.key.front()) || IsBlank(e.key.back()) || e.key[0] == ';' || e.key[0] == '['))
    return false;
  if (FindChar(page, e.key, 0, "=") != std::string::npos) return false;
  return e.value.empty() || !IsBlank(e.value.back());
}

// Entries: a flag byte, then the section (bit 0: the name of a section of the text, picked by
// the next byte; else bytes up to 0x01), the key (bit 1: a key of that section, picked by the
// next byte; else bytes up to 0x01) and the value (bytes up to 0x02). Bit 2 swaps the letter
// case of the picked names.
std::vector<ProfileEntry> ReadEntries(const OraclePage& page, const Reading& reading, const std::uint8_t* data,
                                      std::size_t size) {
  std::vector<ProfileEntry> entries;
  std::size_t i = 0;
  auto take = [&](std::uint8_t end) {
    std::string s;
    while (i < size && data[i] != end) s += static_cast<char>(data[i++]);
    if (i < size) ++i;
    return s;
  };
  auto swapCase = [](std::string s) {
    for (char& c : s) c = (c >= 'a' && c <= 'z') ? c - 32 : (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return s;
  };
  while (i < size && entries.size() < 16) {
    const std::uint8_t flags = data[i++];
    ProfileEntry entry;
    const Reading::Section* picked = nullptr;
    if ((flags & 1) && !reading.sections.empty() && i < size) {
      auto it = reading.sections.begin();
      std::advance(it, data[i++] % reading.sections.size());
      picked = &it->second;
      entry.section = picked->name;
    } else {
      entry.section = take(1);
    }
    if ((flags & 2) && picked && !picked->keys.empty() && i < size) {
      auto it = picked->keys.begin();
      std::advance(it, data[i++] % picked->keys.size());
      entry.key = it->second.first;
    } else {
      entry.key = take(1);
    }
    if (flags & 4) entry.section = swapCase(entry.section), entry.key = swapCase(entry.key);
    entry.value = take(2);
    entries.push_back(entry);
  }
  (void)page;
  if (entries.empty()) {
    const std::string first = reading.sections.empty() ? "DLL1" : reading.sections.begin()->second.name;
    entries = {{first, "Source", "BinaryDefered,C:\\t\\m.dll"}, {"ProductCode", "ProductCode", "{P}"}};
  }
  return entries;
}

void CheckEdit(const OraclePage& oracle, const std::string& text, const std::string& edited,
               const std::vector<ProfileEntry>& entries) {
  Reading expected = Read(oracle, text);
  for (const ProfileEntry& e : entries) {
    Reading::Section& section = expected.sections[NameKey(oracle, e.section)];
    if (section.name.empty() && section.keys.empty()) section.name = e.section;
    auto& slot = section.keys[NameKey(oracle, e.key)];
    if (slot.first.empty()) slot.first = e.key;
    slot.second = e.value;
  }
  const Reading after = Read(oracle, edited);
  FUZZ_CHECK(after.sections.size() == expected.sections.size());
  for (const auto& section : expected.sections) {
    auto found = after.sections.find(section.first);
    FUZZ_CHECK(found != after.sections.end());
    FUZZ_CHECK(found->second.name == section.second.name);
    FUZZ_CHECK(found->second.keys == section.second.keys);
  }
}

void CheckSplices(const Reading& reading, const std::string& text, const std::vector<TextSplice>& splices) {
  std::size_t last = 0;
  for (const TextSplice& splice : splices) {
    FUZZ_CHECK(splice.start >= last && splice.end >= splice.start && splice.end <= text.size());
    last = splice.end;
    // A new value of a key line, or whole lines put in at a line start, the end of the
    // text or where reading stops.
    bool isValue = false, atLine = splice.start == text.size() || splice.start == reading.stop;
    for (const OracleLine& line : reading.lines) {
      isValue |= line.isKey && line.valueStart == splice.start && line.valueEnd == splice.end;
      atLine |= line.start == splice.start;
    }
    const bool value = isValue && splice.text.find_first_of("\r\n") == std::string::npos;
    const bool lines = atLine && splice.start == splice.end && !splice.text.empty() && splice.text.back() == '\n';
    FUZZ_CHECK(value || lines);
  }
}

// A double-byte stand-in for the platform's conversion under code page 932: units U+0100 ..
// U+083F are the characters lead 0x81 .. 0x9F, trail 0x40 .. 0x7F (trail bytes "[", "\\",
// "]" among them); other units above ASCII become "?", and bytes it cannot read U+FFFD.
constexpr char16_t kFirstWide = 0x100;
constexpr unsigned kWideCount = 31 * 64;

std::string ToyAnsiFromUtf16(const std::u16string& units, unsigned) {
  std::string text;
  for (char16_t unit : units) {
    if (unit < 0x80) {
      text += static_cast<char>(unit);
    } else if (unit >= kFirstWide && unit < kFirstWide + kWideCount) {
      text += static_cast<char>(0x81 + (unit - kFirstWide) / 64);
      text += static_cast<char>(0x40 + (unit - kFirstWide) % 64);
    } else {
      text += '?';
    }
  }
  return text;
}

std::u16string ToyUtf16FromAnsi(const std::string& text, unsigned) {
  std::u16string units;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      units += static_cast<char16_t>(byte);
      ++i;
    } else if (byte >= 0x81 && byte <= 0x9F && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x40 &&
               static_cast<unsigned char>(text[i + 1]) < 0x80) {
      units +=
          static_cast<char16_t>(kFirstWide + (byte - 0x81) * 64 + (static_cast<unsigned char>(text[i + 1]) - 0x40));
      i += 2;
    } else {
      units += u'\uFFFD';
      i += (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC) ? 2 : 1;
    }
  }
  return units;
}

std::string ReadUtf16Mark(const std::string& bytes) {
  std::u16string units;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    char16_t unit =
        static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    FUZZ_CHECK(unit != 0);
    units += unit;
  }
  return ToyAnsiFromUtf16(units, 932);
}

// Whether what the edit writes anew comes through UTF-16 as it stands: the first spelling of
// each section and key that the text lacks, and the last value of each key. Entries that a
// later one overrides put nothing of theirs in the file.
bool CarriedThroughUtf16(const OraclePage& page, const Reading& reading, const std::vector<ProfileEntry>& entries) {
  auto carries = [](const std::string& s) { return ToyAnsiFromUtf16(ToyUtf16FromAnsi(s, 932), 932) == s; };
  std::map<std::vector<unsigned>, std::set<std::vector<unsigned>>> spelled;  // keys so far, by section
  std::map<std::pair<std::vector<unsigned>, std::vector<unsigned>>, const std::string*> lastValue;
  for (const ProfileEntry& e : entries) {
    const std::vector<unsigned> section = NameKey(page, e.section), key = NameKey(page, e.key);
    const auto inText = reading.sections.find(section);
    if (inText == reading.sections.end() && !spelled.count(section) && !carries(e.section)) return false;
    const bool keyInText = inText != reading.sections.end() && inText->second.keys.count(key);
    if (!keyInText && !spelled[section].count(key) && !carries(e.key)) return false;
    spelled[section].insert(key);
    lastValue[{section, key}] = &e.value;
  }
  for (const auto& value : lastValue)
    if (!carries(*value.second)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned pageIndex = data[0] % 5;
  const bool utf16 = (data[0] & 8) != 0;
  const bool wide = utf16 && (data[0] & 16) != 0;  // UTF-16 through the double-byte stand-in
  const OraclePage& oracle = kOraclePages[wide ? 1 : utf16 ? 0 : pageIndex];
  const IniCodePage& page = oracle.number == 0 ? IniCodePage::SingleByte() : *IniCodePage::DoubleByte(oracle.number);
  const std::uint8_t* rest = data + 1;
  const std::size_t restSize = size - 1;
  const std::uint8_t* zero = static_cast<const std::uint8_t*>(std::memchr(rest, 0, restSize));
  const std::size_t textSize = zero ? static_cast<std::size_t>(zero - rest) : restSize;
  std::string text(reinterpret_cast<const char*>(rest), textSize);
  // The units of the text as the stand-in reads it, and the text it makes of them again.
  const std::u16string wideUnits = ToyUtf16FromAnsi(text, 932);
  if (wide) text = ToyAnsiFromUtf16(wideUnits, 932);
  const Reading reading = Read(oracle, text);
  const std::size_t entriesAt = zero ? textSize + 1 : restSize;
  const std::vector<ProfileEntry> entries = ReadEntries(oracle, reading, rest + entriesAt, restSize - entriesAt);

  bool holdable = true;
  for (const ProfileEntry& e : entries) holdable &= Holdable(oracle, e);

  if (!utf16) {
    std::vector<TextSplice> splices;
    const bool planned = PlanProfileEdit(page, text, entries, splices);
    FUZZ_CHECK(planned == holdable);
    if (!planned) return 0;
    CheckSplices(reading, text, splices);
    CheckEdit(oracle, text, ApplySplices(text, splices), entries);
    return 0;
  }

  if (wide) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : wideUnits) bytes += static_cast<char>(unit & 0xFF), bytes += static_cast<char>(unit >> 8);
    const ProfileTextCodec toy{&ToyAnsiFromUtf16, &ToyUtf16FromAnsi, 932};
    const bool carried = CarriedThroughUtf16(oracle, reading, entries);
    std::string edited;
    const bool written = EditProfileFileBytes(page, toy, bytes, entries, edited);
    FUZZ_CHECK(written == (holdable && carried));
    if (!written) return 0;
    FUZZ_CHECK(edited.size() % 2 == 0 && edited.compare(0, 2, "\xFF\xFE") == 0);
    CheckEdit(oracle, text, ReadUtf16Mark(edited), entries);
    return 0;
  }

  // UTF-16 with a mark, one unit per byte; read back the oracle's way.
  std::string bytes = "\xFF\xFE";
  for (char c : text) bytes += c, bytes += '\0';
  const ProfileTextCodec latin1{&Latin1FromUtf16,
                                [](const std::string& s, unsigned) {
                                  std::u16string units;
                                  for (char c : s) units += static_cast<char16_t>(static_cast<unsigned char>(c));
                                  return units;
                                },
                                0};
  std::string edited;
  const bool written = EditProfileFileBytes(page, latin1, bytes, entries, edited);
  FUZZ_CHECK(written == holdable);
  if (!written) return 0;
  FUZZ_CHECK(edited.size() % 2 == 0 && edited.compare(0, 2, "\xFF\xFE") == 0);
  std::string decoded;
  for (std::size_t i = 2; i < edited.size(); i += 2) {
    FUZZ_CHECK(edited[i + 1] == '\0' && edited[i] != '\0');
    decoded += edited[i];
  }
  CheckEdit(oracle, text, decoded, entries);
  return 0;
}
