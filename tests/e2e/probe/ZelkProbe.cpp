// A custom action of the tests, run by the installer itself (not through Zelk): it records
// what the actions before it left behind, so that a test outside the installation can see it.
//
//   RecordProperties  appends "NAME=value" for each name in PROBE_NAMES (separated by ';')
//                     to the file PROBE_FILE, then a line "--" that ends this record.
//   RecordWideProperties  the same, with the values read through MsiGetPropertyW and
//                     written as UTF-8, so that characters outside the ANSI code page show.
//   CopyStagedFile    copies the staged description file of this product from the
//                     temporary folder to PROBE_FILE followed by ".staged.ini" (no copy when
//                     there is no staged file).
//   RecordTempFolder  appends the names of the files in the temporary folder to PROBE_FILE
//                     followed by ".temp.txt", one per line, then "--".
//   AwaitTest         with SYNC_NAME set: signals the event SYNC_NAME-ready and waits (at
//                     most a minute) for SYNC_NAME-go, so that a test can act between two
//                     actions of the installation.
// Each answers 0, so that it never changes the outcome of the installation.
#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <string>

#define PROBE_EXPORT extern "C" __declspec(dllexport)

namespace {

std::string Property(MSIHANDLE session, const char* name) {
  char small[1] = "";
  DWORD size = 0;
  UINT answer = MsiGetPropertyA(session, name, small, &size);
  if (answer != ERROR_MORE_DATA && answer != ERROR_SUCCESS) return std::string();
  std::string value(size + 1, '\0');
  size = static_cast<DWORD>(value.size());
  if (MsiGetPropertyA(session, name, &value[0], &size) != ERROR_SUCCESS) return std::string();
  value.resize(size);
  return value;
}

std::string WideProperty(MSIHANDLE session, const char* name) {
  wchar_t wideName[256] = L"";
  MultiByteToWideChar(CP_ACP, 0, name, -1, wideName, 256);
  wchar_t small[1] = L"";
  DWORD size = 0;
  UINT answer = MsiGetPropertyW(session, wideName, small, &size);
  if (answer != ERROR_MORE_DATA && answer != ERROR_SUCCESS) return std::string();
  std::wstring value(size + 1, L'\0');
  size = static_cast<DWORD>(value.size());
  if (MsiGetPropertyW(session, wideName, &value[0], &size) != ERROR_SUCCESS) return std::string();
  value.resize(size);
  if (value.empty()) return std::string();
  int bytes =
      WideCharToMultiByte(CP_UTF8, 0, value.c_str(), static_cast<int>(value.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, value.c_str(), static_cast<int>(value.size()), &utf8[0], bytes, nullptr, nullptr);
  return utf8;
}

void AppendToFile(const std::string& path, const std::string& text) {
  if (path.empty()) return;
  HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

std::string TempFolder() {
  char folder[MAX_PATH + 1] = "";
  GetTempPathA(sizeof folder, folder);
  return folder;
}

}  // namespace

namespace {

// One record of the properties named in PROBE_NAMES, each value read by read.
UINT RecordNamedProperties(MSIHANDLE session, std::string (*read)(MSIHANDLE, const char*)) {
  std::string names = Property(session, "PROBE_NAMES");
  std::string record;
  std::size_t start = 0;
  while (start <= names.size()) {
    std::size_t end = names.find(';', start);
    if (end == std::string::npos) end = names.size();
    std::string name = names.substr(start, end - start);
    if (!name.empty()) record += name + "=" + read(session, name.c_str()) + "\n";
    start = end + 1;
  }
  record += "--\n";
  AppendToFile(Property(session, "PROBE_FILE"), record);
  return ERROR_SUCCESS;
}

}  // namespace

PROBE_EXPORT UINT __stdcall RecordProperties(MSIHANDLE session) { return RecordNamedProperties(session, &Property); }

PROBE_EXPORT UINT __stdcall RecordWideProperties(MSIHANDLE session) {
  return RecordNamedProperties(session, &WideProperty);
}

PROBE_EXPORT UINT __stdcall CopyStagedFile(MSIHANDLE session) {
  std::string probeFile = Property(session, "PROBE_FILE");
  if (probeFile.empty()) return ERROR_SUCCESS;
  std::string staged = TempFolder() + "DLL_" + Property(session, "ProductCode") + ".ini";
  CopyFileA(staged.c_str(), (probeFile + ".staged.ini").c_str(), FALSE);
  return ERROR_SUCCESS;
}

PROBE_EXPORT UINT __stdcall RecordTempFolder(MSIHANDLE session) {
  std::string listing;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((TempFolder() + "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) listing += std::string(found.cFileName) + "\n";
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  listing += "--\n";
  AppendToFile(Property(session, "PROBE_FILE") + ".temp.txt", listing);
  return ERROR_SUCCESS;
}

PROBE_EXPORT UINT __stdcall AwaitTest(MSIHANDLE session) {
  std::string name = Property(session, "SYNC_NAME");
  if (name.empty()) return ERROR_SUCCESS;
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, (name + "-ready").c_str());
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, (name + "-go").c_str());
  if (ready && go) {
    SetEvent(ready);
    WaitForSingleObject(go, 60000);
  }
  if (ready) CloseHandle(ready);
  if (go) CloseHandle(go);
  return ERROR_SUCCESS;
}
