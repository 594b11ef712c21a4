#include "front/ProfileEntryBatch.h"

#include <algorithm>

#include "front/FileSystemApi.h"
#include "ini/IniFileText.h"
#include "ini/SystemCodePage.h"

namespace {

bool ReadWholeFile(const char* path, std::string& bytes) {
  OwnedFile file(FileSystem().OpenForReading(path));
  if (!file.IsOpen()) return false;
  DWORD size = FileSystem().FileSize(file.Get());
  if (size == INVALID_FILE_SIZE) return false;
  bytes.assign(size, '\0');
  DWORD read = 0;
  return size == 0 || (FileSystem().ReadBytes(file.Get(), &bytes[0], size, &read) && read == size);
}

bool WriteWholeFile(const char* path, const std::string& bytes) {
  OwnedFile file(FileSystem().CreateForWriting(path));
  if (!file.IsOpen()) return false;
  DWORD written = 0;
  return bytes.empty() ||
         (FileSystem().WriteBytes(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written) &&
          written == bytes.size());
}

}  // namespace

ProfileEntryBatch::~ProfileEntryBatch() {
  // An exception that left a destructor would end the process.
  try {
    Write();
  } catch (...) {
    // No memory for the edit: what is pending stays unwritten, as after a failed write.
  }
}

void ProfileEntryBatch::Set(const char* section, const char* key, const char* value) {
  pending_.push_back(ProfileEntry{section ? section : "", key ? key : "", value ? value : ""});
}

void ProfileEntryBatch::Write() {
  if (pending_.empty()) return;
  if (!WriteEdited()) {
    for (const ProfileEntry& entry : pending_)
      FileSystem().WriteProfileEntry(entry.section.c_str(), entry.key.c_str(), entry.value.c_str(), path_.c_str());
  }
  pending_.clear();
}

bool ProfileEntryBatch::WriteEdited() {
  std::string bytes;
  if (!ReadWholeFile(path_.c_str(), bytes)) return false;
  // UTF-16 files keep their encoding only through the platform's writer.
  if (LooksLikeUtf16(bytes.data(), std::min(bytes.size(), kEncodingProbeSize))) return false;
  std::string edited;
  if (!EditProfileText(SystemCodePage(), bytes, pending_, edited)) return false;
  return WriteWholeFile(path_.c_str(), edited);
}
