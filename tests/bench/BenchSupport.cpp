#include "BenchSupport.h"

#include <msiquery.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

std::string BenchFixture(const std::string& name) { return std::string(ZELK_BENCH_FIXTURE_DIR) + "\\" + name; }

std::string ReadWholeFile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  std::string bytes(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  // An empty file skips the read; read is then still 0 and matches the size.
  BOOL ok = bytes.empty() || ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  if (!ok || read != bytes.size()) throw std::runtime_error("cannot read " + path);
  return bytes;
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
  DWORD written = 0;
  BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  // Closed before the check, so that the throw leaves no open handle; a short write counts as a
  // failure.
  CloseHandle(file);
  if (!ok || written != bytes.size()) throw std::runtime_error("cannot write " + path);
}

std::string TemporaryFolder() {
  char folder[MAX_PATH + 1] = "";
  // GetTempPathA looks at TMP first and then TEMP, so the answer changes while a
  // BenchTemporaryFolder lives.
  GetTempPathA(sizeof folder, folder);
  return folder;
}

BenchTemporaryFolder::BenchTemporaryFolder() {
  char name[MAX_PATH + 1];
  // The name is built from the old temporary folder, before the variables below are changed; the
  // process id keeps programs running at the same time apart.
  std::snprintf(name, sizeof name, "%szelk-bench-%lu", TemporaryFolder().c_str(), GetCurrentProcessId());
  CreateDirectoryA(name, nullptr);
  path_ = name;
  SetEnvironmentVariableA("TMP", path_.c_str());
  SetEnvironmentVariableA("TEMP", path_.c_str());
}

BenchTemporaryFolder::~BenchTemporaryFolder() {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((path_ + "\\" + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(path_.c_str());
}

BenchSession::BenchSession(const std::string& package) {
  std::string path = BenchFixture(package);
  UINT answer = MsiOpenPackageExA(path.c_str(), MSIOPENPACKAGEFLAGS_IGNOREMACHINESTATE, &session_);
  // When this throws, the destructor does not run; no session was opened, so there is none to
  // close.
  if (answer != ERROR_SUCCESS)
    throw std::runtime_error("MsiOpenPackageEx(" + path + ") answered " + std::to_string(answer));
}

BenchSession::~BenchSession() {
  if (session_) MsiCloseHandle(session_);
}

std::string BenchSession::StagedPath() const {
  char productCode[260] = "";
  DWORD size = sizeof productCode;
  MsiGetPropertyA(session_, "ProductCode", productCode, &size);
  return TemporaryFolder() + "DLL_" + productCode + ".ini";
}
