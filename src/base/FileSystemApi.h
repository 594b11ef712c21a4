#pragma once
#include <windows.h>

#include "base/PlatformSeam.h"

// The file operations of the module (kernel32, ANSI forms). Tests replace single ones, for
// example a temporary folder too long for the module's buffers.
class FileSystemApi {
 public:
  virtual ~FileSystemApi() = default;

  // GetTempPathA: the folder's length, 0 on failure.
  virtual DWORD GetTempFolder(DWORD size, char* buffer) = 0;
  // GetTempFileNameA with a system-chosen number: creates the file, empty; 0 on failure.
  virtual UINT CreateUniqueFile(const char* folder, const char* prefix, char* path) = 0;
  // Opened for reading, others may only read; INVALID_HANDLE_VALUE on failure.
  virtual HANDLE OpenForReading(const char* path) = 0;
  // An existing folder opened for listing, so that others may add, change and remove what is
  // in it but nobody may rename or remove the folder itself; INVALID_HANDLE_VALUE on failure.
  virtual HANDLE HoldFolder(const char* path) = 0;
  // Created or replaced for writing, no sharing; INVALID_HANDLE_VALUE on failure.
  virtual HANDLE CreateForWriting(const char* path) = 0;
  // A new file for writing, no sharing (CREATE_NEW): fails where any file of that name is.
  virtual HANDLE CreateFresh(const char* path) = 0;
  virtual DWORD FileSize(HANDLE file) = 0;  // INVALID_FILE_SIZE on failure
  virtual BOOL ReadBytes(HANDLE file, void* buffer, DWORD count, DWORD* read) = 0;
  virtual BOOL WriteBytes(HANDLE file, const void* data, DWORD count, DWORD* written) = 0;
  virtual BOOL CloseFile(HANDLE file) = 0;
  virtual BOOL RemoveFile(const char* path) = 0;
  virtual DWORD LastError() = 0;

  static FileSystemApi& Platform();
};

inline FileSystemApi& FileSystem() { return Seam<FileSystemApi>::Get(); }

// Owns one open file and closes it on every path.
class OwnedFile {
 public:
  explicit OwnedFile(HANDLE file) : file_(file) {}
  ~OwnedFile() {
    if (IsOpen()) FileSystem().CloseFile(file_);
  }
  OwnedFile(const OwnedFile&) = delete;
  OwnedFile& operator=(const OwnedFile&) = delete;

  bool IsOpen() const { return file_ != INVALID_HANDLE_VALUE && file_ != nullptr; }
  HANDLE Get() const { return file_; }

 private:
  HANDLE file_;
};
