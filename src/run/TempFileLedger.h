#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "base/FileSystemApi.h"

// Every file that Zelk's code creates in this process (staged description file, module
// copies, the debugger settings copy), so that a run of one action leaves nothing behind
// in the temporary folder, including what an installation leaves on purpose or after a
// failure. Wraps the real file operations for as long as it lives.
class TempFileLedger final : public FileSystemApi {
 public:
  // Told of each file as the ledger records it and as it lets it go (removed by the run or
  // by a sweep, or found gone), so that another process can remove what is left when this
  // one ends before its sweep.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void Created(const std::string& path) = 0;
    virtual void Removed(const std::string& path) = 0;
  };

  explicit TempFileLedger(Listener* listener = nullptr);

  // Removes every recorded file that is still there, first releasing a module that the
  // process still has loaded from it (or a view of it that the loader left mapped).
  // Answers the files that could not be removed.
  std::vector<std::string> Sweep();

  DWORD GetTempFolder(DWORD size, char* buffer) override { return real_.GetTempFolder(size, buffer); }
  UINT CreateUniqueFile(const char* folder, const char* prefix, char* path) override;
  HANDLE OpenForReading(const char* path) override { return real_.OpenForReading(path); }
  HANDLE HoldFolder(const char* path) override { return real_.HoldFolder(path); }
  HANDLE CreateForWriting(const char* path) override;
  HANDLE CreateFresh(const char* path) override;
  DWORD FileSize(HANDLE file) override { return real_.FileSize(file); }
  BOOL ReadBytes(HANDLE file, void* buffer, DWORD count, DWORD* read) override {
    return real_.ReadBytes(file, buffer, count, read);
  }
  BOOL WriteBytes(HANDLE file, const void* data, DWORD count, DWORD* written) override {
    return real_.WriteBytes(file, data, count, written);
  }
  BOOL RemoveFile(const char* path) override;
  BOOL MoveOver(const char* from, const char* to) override;
  HANDLE OpenForIdentity(const char* path) override { return real_.OpenForIdentity(path); }
  HANDLE OpenForDeleting(const char* path) override;
  BOOL IdentityOf(HANDLE file, FileIdentity* identity) override { return real_.IdentityOf(file, identity); }
  BOOL DeleteOpenFile(HANDLE file) override;
  BOOL CloseFile(HANDLE file) override;
  DWORD LastError() override { return real_.LastError(); }

 private:
  void Record(const char* path);
  void Forget(const char* path);

  struct HeldForDeleting {
    HANDLE file;
    std::string path;
    bool deleting;
  };

  FileSystemApi& real_;
  Listener* listener_;
  std::vector<std::string> created_;
  std::vector<HeldForDeleting> heldForDeleting_;  // the path a deletion by handle removes
  Seam<FileSystemApi>::Override override_;
};
