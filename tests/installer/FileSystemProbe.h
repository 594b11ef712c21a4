#pragma once
#include <windows.h>

#include <set>
#include <string>

#include "support/ForwardingFileSystem.h"

// The real file system, watched and with switches: a temporary folder of the test's
// choosing, failing unique names and writes, and every file handle until it is closed.
// Installed while it lives.
class FileSystemProbe final : public ForwardingFileSystem {
 public:
  bool playTempFolder = false;
  std::string tempFolder;
  DWORD tempFolderAnswer = 0;  // with playTempFolder: 0 means the folder's length
  bool failUniqueFile = false;
  bool failWrite = false;   // WriteFile answers FALSE
  bool shortWrite = false;  // WriteFile answers TRUE but writes one byte less
  DWORD playedError = 0;    // the last error after a played failure
  std::set<HANDLE> openFiles;
  unsigned writes = 0;

  DWORD GetTempFolder(DWORD size, char* buffer) override {
    if (!playTempFolder) return ForwardingFileSystem::GetTempFolder(size, buffer);
    if (tempFolderAnswer) return tempFolderAnswer;
    // As the system does: the needed size (with the zero) when the buffer is too small.
    if (tempFolder.size() + 1 > size) return static_cast<DWORD>(tempFolder.size() + 1);
    tempFolder.copy(buffer, tempFolder.size());
    buffer[tempFolder.size()] = '\0';
    return static_cast<DWORD>(tempFolder.size());
  }
  UINT CreateUniqueFile(const char* folder, const char* prefix, char* path) override {
    if (failUniqueFile) return 0;
    return ForwardingFileSystem::CreateUniqueFile(folder, prefix, path);
  }
  HANDLE CreateForWriting(const char* path) override {
    HANDLE file = ForwardingFileSystem::CreateForWriting(path);
    if (file != INVALID_HANDLE_VALUE) openFiles.insert(file);
    return file;
  }
  HANDLE CreateFresh(const char* path) override {
    HANDLE file = ForwardingFileSystem::CreateFresh(path);
    if (file != INVALID_HANDLE_VALUE) openFiles.insert(file);
    return file;
  }
  BOOL WriteBytes(HANDLE file, const void* data, DWORD count, DWORD* written) override {
    ++writes;
    if (failWrite) {
      *written = 0;
      return FALSE;
    }
    if (shortWrite) return ForwardingFileSystem::WriteBytes(file, data, count - 1, written);
    return ForwardingFileSystem::WriteBytes(file, data, count, written);
  }
  BOOL CloseFile(HANDLE file) override {
    openFiles.erase(file);
    return ForwardingFileSystem::CloseFile(file);
  }
  DWORD LastError() override {
    if (failWrite || shortWrite) return playedError;
    return ForwardingFileSystem::LastError();
  }
};
