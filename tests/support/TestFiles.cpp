#include "support/TestFiles.h"

#include <windows.h>

#include <stdexcept>

std::string TempFolder() {
  char buffer[MAX_PATH + 1] = "";
  GetTempPathA(sizeof buffer, buffer);
  return buffer;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadFileBytes(const std::string& path) {
  // FILE_SHARE_DELETE too: a file just renamed into place is still held, for a moment, by the
  // renamer's handle with delete access, and without it the open fails with a sharing violation.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  std::string bytes;
  char chunk[65536];
  DWORD read = 0;
  while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) bytes.append(chunk, read);
  CloseHandle(file);
  return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
  DWORD written = 0;
  // Empty content skips the write; written stays 0 and so equals the size checked below.
  BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  if (!ok || written != bytes.size()) throw std::runtime_error("cannot write " + path);
}

std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  std::string base = folder;
  // Accepts the folder with or without its trailing backslash, so TempFolder's result can be
  // passed as it is.
  if (!base.empty() && base.back() == '\\') base.pop_back();
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((base + "\\" + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

ScratchFolder::ScratchFolder() {
  char name[MAX_PATH + 1] = "";
  std::string temp = TempFolder();
  if (!GetTempFileNameA(temp.c_str(), "zt", 0, name)) throw std::runtime_error("no scratch name");
  // With 0 as its number argument, GetTempFileNameA creates an empty file to claim the name; that
  // file has to go before a folder can take the same name.
  DeleteFileA(name);
  if (!CreateDirectoryA(name, nullptr)) throw std::runtime_error("no scratch folder");
  path_ = name;
}

ScratchFolder::~ScratchFolder() {
  // RemoveDirectoryA removes only an empty folder, so the files go first. ListFiles leaves out
  // subfolders: a test that makes one must remove it itself.
  for (const std::string& file : ListFiles(path_)) DeleteFileA((path_ + "\\" + file).c_str());
  RemoveDirectoryA(path_.c_str());
}
