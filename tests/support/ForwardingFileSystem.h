#pragma once
#include "base/FileSystemApi.h"

// The real file system, installed while it lives; tests derive from it and replace only
// the operations they watch or play.
class ForwardingFileSystem : public FileSystemApi {
 public:
  ForwardingFileSystem() : real_(FileSystemApi::Platform()), override_(*this) {}

  DWORD GetTempFolder(DWORD size, char* buffer) override { return real_.GetTempFolder(size, buffer); }
  UINT CreateUniqueFile(const char* folder, const char* prefix, char* path) override {
    return real_.CreateUniqueFile(folder, prefix, path);
  }
  HANDLE OpenForReading(const char* path) override { return real_.OpenForReading(path); }
  HANDLE HoldFolder(const char* path) override { return real_.HoldFolder(path); }
  HANDLE CreateForWriting(const char* path) override { return real_.CreateForWriting(path); }
  HANDLE CreateFresh(const char* path) override { return real_.CreateFresh(path); }
  DWORD FileSize(HANDLE file) override { return real_.FileSize(file); }
  BOOL ReadBytes(HANDLE file, void* buffer, DWORD count, DWORD* read) override {
    return real_.ReadBytes(file, buffer, count, read);
  }
  BOOL WriteBytes(HANDLE file, const void* data, DWORD count, DWORD* written) override {
    return real_.WriteBytes(file, data, count, written);
  }
  BOOL CloseFile(HANDLE file) override { return real_.CloseFile(file); }
  BOOL RemoveFile(const char* path) override { return real_.RemoveFile(path); }
  DWORD LastError() override { return real_.LastError(); }

 private:
  FileSystemApi& real_;
  Seam<FileSystemApi>::Override override_;
};
