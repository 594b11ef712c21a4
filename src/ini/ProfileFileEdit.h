#pragma once
#include <string>
#include <vector>

#include "ini/ProfileTextEdit.h"

class IniCodePage;

// How UTF-16 units become the ANSI text of a code page and back, as the platform converts
// them (the reader converts UTF-16 files the same way).
struct ProfileTextCodec {
  std::string (*toAnsi)(const std::u16string& units, unsigned codePage);
  std::u16string (*toUtf16)(const std::string& text, unsigned codePage);
  unsigned codePage;
};

// Sets entries (see PlanProfileEdit) in the bytes of an INI file, in the encoding the
// module's reader finds in them: ANSI text is edited as it stands, UTF-16 text in its units,
// so an edited UTF-16 file stays UTF-16 and keeps characters the code page lacks. Every byte
// outside the changed values and the added lines stays, the bytes after the end of the text
// (a zero byte or unit) too. False, giving nothing, when the text cannot be edited so that
// the reader then reads exactly the planned text: an entry that cannot be represented, or
// UTF-16 text that does not convert character by character as it does whole.
bool EditProfileFileBytes(const IniCodePage& codePage, const ProfileTextCodec& codec, const std::string& bytes,
                          const std::vector<ProfileEntry>& entries, std::string& edited);
