#pragma once
#include <string>
#include <string_view>
#include <vector>

class IniCodePage;

// One entry for an INI file, as WritePrivateProfileStringA(section, key, value) sets it.
struct ProfileEntry {
  std::string section;
  std::string key;
  std::string value;
};

// Sets entries, in their order, in the ANSI text of an INI file in one pass, so that the
// module's reader then finds each value under its section and key and everything else as
// before: a key's value is replaced in its line, a new key goes at the end of its section,
// a new section at the end of the text; every other byte stays. Where the platform's
// writer could leave something the reader sees differently (a section or key given twice,
// blanks inside brackets or after "=", lines ended both ways, unsafe names or values),
// answers false and leaves edited alone: those files are for the platform's writer.
bool EditProfileText(const IniCodePage& codePage, std::string_view text, const std::vector<ProfileEntry>& entries,
                     std::string& edited);
