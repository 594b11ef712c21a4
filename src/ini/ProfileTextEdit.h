#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class IniCodePage;

// One entry for an INI file: the value of key in section.
struct ProfileEntry {
  std::string section;
  std::string key;
  std::string value;
};

// True when entry can be written as a line of its own that the module's reader reads back
// as exactly this section, key and value: no line end or zero byte, no blank at the ends
// of the key or after the value, no "=" in the key and no "]" in the section name, and no
// lead byte at the end of a text that would take the next delimiter as its trail byte.
bool CanRepresentProfileEntry(const IniCodePage& codePage, const ProfileEntry& entry);

// One change of a text: the bytes [start, end) give way to text.
struct TextSplice {
  std::size_t start;
  std::size_t end;
  std::string text;
};

// Plans entries, in their order, on the ANSI text of an INI file as the module's reader
// reads it, so that the reader then finds each value under its section and key and every
// other entry as before: a key's value is replaced where the reader takes it from (the
// last line of that key in the section's last block), a new key goes at the end of that
// block, a new section at the end of the text. Line ends of new lines are those the reader
// splits at that place. Every byte outside the splices stays. Splices come in rising order
// and touch only line starts, values and the end of the text. False, planning nothing,
// when an entry cannot be represented.
bool PlanProfileEdit(const IniCodePage& codePage, std::string_view text, const std::vector<ProfileEntry>& entries,
                     std::vector<TextSplice>& splices);

// text with splices (in rising order, not overlapping) applied.
std::string ApplySplices(std::string_view text, const std::vector<TextSplice>& splices);

// PlanProfileEdit and ApplySplices in one.
bool EditProfileText(const IniCodePage& codePage, std::string_view text, const std::vector<ProfileEntry>& entries,
                     std::string& edited);
