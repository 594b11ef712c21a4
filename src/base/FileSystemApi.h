#pragma once
#include <windows.h>

#include "base/PlatformSeam.h"
#include "base/UniqueHandle.h"

// Which file an open handle reaches, as far as clean-up needs to know it again later: the
// volume and the file's index on it name the file itself (a hard link shares them, another
// file under the same name does not), and the size tells apart a later file that got an
// index the file system gave out again (Linux file systems under Wine do so at once).
struct FileIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  DWORD sizeHigh = 0;
  DWORD sizeLow = 0;
};

inline bool operator==(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.indexHigh == b.indexHigh && a.indexLow == b.indexLow && a.sizeHigh == b.sizeHigh &&
         a.sizeLow == b.sizeLow;
}
inline bool operator!=(const FileIdentity& a, const FileIdentity& b) { return !(a == b); }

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
  // MoveFileExA with MOVEFILE_REPLACE_EXISTING: the file at from takes the name to, and
  // whatever stood under to (a link included) loses that name without being opened.
  virtual BOOL MoveOver(const char* from, const char* to) = 0;
  // Opened for reading its identity only, whoever else holds it and however; a link
  // (reparse point) is opened itself, not followed. INVALID_HANDLE_VALUE on failure.
  virtual HANDLE OpenForIdentity(const char* path) = 0;
  // Opened for deleting, no sharing, so that nobody can rename, replace or open the file
  // while it is held; a link is opened itself. INVALID_HANDLE_VALUE on failure (also while
  // someone else holds the file).
  virtual HANDLE OpenForDeleting(const char* path) = 0;
  // GetFileInformationByHandle of an open file.
  virtual BOOL IdentityOf(HANDLE file, FileIdentity* identity) = 0;
  // Marks a file opened with OpenForDeleting for deletion: it goes when the handle is closed.
  virtual BOOL DeleteOpenFile(HANDLE file) = 0;
  virtual DWORD LastError() = 0;

  static FileSystemApi& Platform();
};

inline FileSystemApi& FileSystem() { return Seam<FileSystemApi>::Get(); }

// A failed open answers INVALID_HANDLE_VALUE, which is no file to close.
struct OpenFileCloser {
  void operator()(HANDLE file) const {
    if (file != INVALID_HANDLE_VALUE) FileSystem().CloseFile(file);
  }
};
// Owns one open file and closes it on every path.
class OwnedFile : public UniqueHandle<HANDLE, OpenFileCloser> {
 public:
  explicit OwnedFile(HANDLE file) : UniqueHandle(file) {}

  bool IsOpen() const { return Get() != INVALID_HANDLE_VALUE && Get() != nullptr; }
  explicit operator bool() const { return IsOpen(); }
};
