#pragma once
#include "base/FileSystemApi.h"

// The real file system (or another substitute), installed while it lives; tests derive from
// it and replace only the operations they watch or play.
class ForwardingFileSystem : public FileSystemApi {
 public:
  ForwardingFileSystem() : ForwardingFileSystem(FileSystemApi::Platform()) {}
  // Forwarding to another substitute, to play one more thing on top of it.
  explicit ForwardingFileSystem(FileSystemApi& below) : real_(below), override_(*this) {}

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
  BOOL MoveOver(const char* from, const char* to) override { return real_.MoveOver(from, to); }
  HANDLE OpenForIdentity(const char* path) override { return real_.OpenForIdentity(path); }
  HANDLE OpenForDeleting(const char* path) override { return real_.OpenForDeleting(path); }
  BOOL IdentityOf(HANDLE file, FileIdentity* identity) override { return real_.IdentityOf(file, identity); }
  BOOL DeleteOpenFile(HANDLE file) override { return real_.DeleteOpenFile(file); }
  DWORD LastError() override { return real_.LastError(); }

 private:
  // Must stay ahead of override_, as members are initialised in declaration order.
  FileSystemApi& real_;
  Seam<FileSystemApi>::Override override_;
};
