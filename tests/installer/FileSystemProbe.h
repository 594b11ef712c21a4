#pragma once
#include <windows.h>

#include <set>
#include <string>

#include "front/FileSystemApi.h"

// The real file system, watched and with switches: a temporary folder of the test's
// choosing, failing unique names and writes, and every file handle until it is closed.
// Installed while it lives.
class FileSystemProbe final : public FileSystemApi {
 public:
  FileSystemProbe() : real_(FileSystemApi::Platform()), override_(*this) {}

  bool playTempFolder = false;
  std::string tempFolder;
  DWORD tempFolderAnswer = 0;  // with playTempFolder: 0 means the folder's length
  bool failUniqueFile = false;
  bool failWrite = false;      // WriteFile answers FALSE
  bool shortWrite = false;     // WriteFile answers TRUE but writes one byte less
  DWORD playedError = 0;       // the last error after a played failure
  std::set<HANDLE> openFiles;
  unsigned writes = 0;

  DWORD GetTempFolder(DWORD size, char* buffer) override {
    if (!playTempFolder) return real_.GetTempFolder(size, buffer);
    if (tempFolderAnswer) return tempFolderAnswer;
    // As the system does: the needed size (with the zero) when the buffer is too small.
    if (tempFolder.size() + 1 > size) return static_cast<DWORD>(tempFolder.size() + 1);
    tempFolder.copy(buffer, tempFolder.size());
    buffer[tempFolder.size()] = '\0';
    return static_cast<DWORD>(tempFolder.size());
  }
  UINT CreateUniqueFile(const char* folder, const char* prefix, char* path) override {
    if (failUniqueFile) return 0;
    return real_.CreateUniqueFile(folder, prefix, path);
  }
  HANDLE OpenForReading(const char* path) override { return real_.OpenForReading(path); }
  HANDLE CreateForWriting(const char* path) override {
    HANDLE file = real_.CreateForWriting(path);
    if (file != INVALID_HANDLE_VALUE) openFiles.insert(file);
    return file;
  }
  DWORD FileSize(HANDLE file) override { return real_.FileSize(file); }
  BOOL ReadBytes(HANDLE file, void* buffer, DWORD count, DWORD* read) override {
    return real_.ReadBytes(file, buffer, count, read);
  }
  BOOL WriteBytes(HANDLE file, const void* data, DWORD count, DWORD* written) override {
    ++writes;
    if (failWrite) {
      *written = 0;
      return FALSE;
    }
    if (shortWrite) return real_.WriteBytes(file, data, count - 1, written);
    return real_.WriteBytes(file, data, count, written);
  }
  BOOL CloseFile(HANDLE file) override {
    openFiles.erase(file);
    return real_.CloseFile(file);
  }
  BOOL RemoveFile(const char* path) override { return real_.RemoveFile(path); }
  BOOL WriteProfileEntry(const char* section, const char* key, const char* value,
                         const char* path) override {
    return real_.WriteProfileEntry(section, key, value, path);
  }
  DWORD LastError() override {
    if (failWrite || shortWrite) return playedError;
    return real_.LastError();
  }

 private:
  FileSystemApi& real_;
  Seam<FileSystemApi>::Override override_;
};
