#include "ini/ProfileEntryBatch.h"

#include "base/ActionLog.h"
#include "base/FileRewrite.h"
#include "base/FileSystemApi.h"
#include "ini/ProfileFileEdit.h"
#include "ini/SystemCodePage.h"
#include "ini/WideTextConversion.h"

namespace {

const ProfileTextCodec kSystemCodec{&AnsiFromUtf16, &Utf16FromAnsi, CP_ACP};

// A missing file reads as empty: the edit then makes it.
bool ReadWholeFile(const char* path, std::string& bytes) {
  bytes.clear();
  OwnedFile file(FileSystem().OpenForReading(path));
  if (!file.IsOpen()) return FileSystem().LastError() == ERROR_FILE_NOT_FOUND;
  DWORD size = FileSystem().FileSize(file.Get());
  if (size == INVALID_FILE_SIZE) return false;
  bytes.assign(size, '\0');
  DWORD read = 0;
  return size == 0 || (FileSystem().ReadBytes(file.Get(), &bytes[0], size, &read) && read == size);
}

bool SurvivesUtf16(const std::string& text) {
  return text.empty() || AnsiFromUtf16(Utf16FromAnsi(text, CP_ACP), CP_ACP) == text;
}

}  // namespace

ProfileEntryBatch::~ProfileEntryBatch() {
  try {
    Write();
  } catch (...) {
    // No memory for the edit: what is pending stays unwritten, as after a failed write.
  }
}

bool ProfileEntryBatch::Set(const char* section, const char* key, const char* value) {
  ProfileEntry entry{section ? section : "", key ? key : "", value ? value : ""};
  if (!CanRepresentProfileEntry(SystemCodePage(), entry) || !SurvivesUtf16(entry.section) ||
      !SurvivesUtf16(entry.key) || !SurvivesUtf16(entry.value)) {
    ActionLog::Write("[%s] %s=%s cannot be written so that it reads back as it stands", entry.section.c_str(),
                     entry.key.c_str(), entry.value.c_str());
    return false;
  }
  pending_.push_back(std::move(entry));
  return true;
}

bool ProfileEntryBatch::Write(std::vector<ProfileEntry>* unwritten) {
  if (pending_.empty()) return true;
  std::vector<ProfileEntry> entries;
  entries.swap(pending_);
  std::string bytes, edited;
  bool written = ReadWholeFile(path_.c_str(), bytes) &&
                 EditProfileFileBytes(SystemCodePage(), kSystemCodec, bytes, entries, edited) &&
                 RewriteFile(path_.c_str(), edited);
  if (!written) {
    ActionLog::Write("%u entries could not be written to %s", static_cast<unsigned>(entries.size()), path_.c_str());
    if (unwritten) unwritten->swap(entries);
  }
  return written;
}
