#pragma once
#include <string>
#include <vector>

#include "front/ProfileTextEdit.h"

// Entries for one INI file, set together when the batch is written. Start-up sets hundreds
// of entries in the staged description file, and the platform's writer reads and rewrites
// the whole file for every one; the batch edits the text once and writes it once. Files
// that the edit leaves alone (see EditProfileText), or that cannot be read as ANSI text,
// get the platform's writer for each entry in order, as before.
class ProfileEntryBatch {
 public:
  explicit ProfileEntryBatch(const char* path) : path_(path ? path : "") {}
  // Writes what is still pending, so that entries set before a failure are in the file
  // like those the platform's writer would have written by then. Never raises.
  ~ProfileEntryBatch();
  ProfileEntryBatch(const ProfileEntryBatch&) = delete;
  ProfileEntryBatch& operator=(const ProfileEntryBatch&) = delete;

  void Set(const char* section, const char* key, const char* value);
  void Write();

 private:
  bool WriteEdited();

  std::string path_;
  std::vector<ProfileEntry> pending_;
};
