#include "base/FileSystemApi.h"

namespace {

class Kernel32FileSystem final : public FileSystemApi {
 public:
  DWORD GetTempFolder(DWORD size, char* buffer) override { return GetTempPathA(size, buffer); }
  UINT CreateUniqueFile(const char* folder, const char* prefix, char* path) override {
    return GetTempFileNameA(folder, prefix, 0, path);
  }
  HANDLE OpenForReading(const char* path) override {
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_READONLY, nullptr);
  }
  // A folder handle counts against others' sharing only with data access (listing); without
  // FILE_SHARE_DELETE it refuses the delete access that a rename or removal needs.
  HANDLE HoldFolder(const char* path) override {
    return CreateFileA(path, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  }
  HANDLE CreateForWriting(const char* path) override {
    return CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  HANDLE CreateFresh(const char* path) override {
    return CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  DWORD FileSize(HANDLE file) override { return GetFileSize(file, nullptr); }
  BOOL ReadBytes(HANDLE file, void* buffer, DWORD count, DWORD* read) override {
    return ReadFile(file, buffer, count, read, nullptr);
  }
  BOOL WriteBytes(HANDLE file, const void* data, DWORD count, DWORD* written) override {
    return WriteFile(file, data, count, written, nullptr);
  }
  BOOL CloseFile(HANDLE file) override { return CloseHandle(file); }
  BOOL RemoveFile(const char* path) override { return DeleteFileA(path); }
  BOOL MoveOver(const char* from, const char* to) override { return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING); }
  // Attribute access alone is not weighed against others' sharing.
  HANDLE OpenForIdentity(const char* path) override {
    return CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  }
  HANDLE OpenForDeleting(const char* path) override {
    return CreateFileA(path, DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                       nullptr);
  }
  BOOL IdentityOf(HANDLE file, FileIdentity* identity) override {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file, &information)) return FALSE;
    identity->volume = information.dwVolumeSerialNumber;
    identity->indexHigh = information.nFileIndexHigh;
    identity->indexLow = information.nFileIndexLow;
    identity->sizeHigh = information.nFileSizeHigh;
    identity->sizeLow = information.nFileSizeLow;
    return TRUE;
  }
  BOOL DeleteOpenFile(HANDLE file) override {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
  }
  DWORD LastError() override { return GetLastError(); }
};

}  // namespace

FileSystemApi& FileSystemApi::Platform() {
  static Kernel32FileSystem fileSystem;
  return fileSystem;
}
