#pragma once
#include <string>
#include <vector>

#include "ini/ProfileTextEdit.h"

// Entries for one INI file, set together when the batch is written: the module's own edit
// (see EditProfileFileBytes) reads the file once, changes the entries in its text, ANSI or
// UTF-16, and writes it once, as a new file that replaces the old one (see RewriteFile), so
// that every other byte stays as the author wrote it and nothing is written through a link
// planted under the file's name. The platform's profile writer is not used: it rewrites
// every line of the file as it reads it, which is not as the module's reader reads it.
class ProfileEntryBatch {
 public:
  explicit ProfileEntryBatch(const char* path) : path_(path ? path : "") {}
  // Writes what is still pending, so that entries set before a failure are in the file
  // like those the platform's writer would have written by then. Never raises.
  ~ProfileEntryBatch();
  ProfileEntryBatch(const ProfileEntryBatch&) = delete;
  ProfileEntryBatch& operator=(const ProfileEntryBatch&) = delete;

  // False, keeping nothing, when no line of an INI file can hold the entry so that the
  // module's reader reads back this section, key and value (in ANSI and in UTF-16).
  bool Set(const char* section, const char* key, const char* value);
  // True when every pending entry is in the file; false when the file cannot be read or
  // written, with the entries that are not in it given to unwritten (when not null).
  // Pending entries are done with either way.
  bool Write(std::vector<ProfileEntry>* unwritten = nullptr);

 private:
  std::string path_;
  std::vector<ProfileEntry> pending_;
};
