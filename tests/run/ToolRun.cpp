#include "ToolRun.h"

#include <cctype>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "support/TestFiles.h"

namespace {

std::string WindowsPath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// An entry has the form NAME=value and its name may be in any case, so "Temp=C:\x" matches while
// "TEMPDIR=C:\x" fails at the '='. The comparison stops at the first difference, which keeps it
// from reading past the end of a short entry.
bool IsTempVariable(const char* entry) {
  for (const char* name : {"TEMP=", "TMP="}) {
    std::size_t length = std::strlen(name);
    bool same = true;
    for (std::size_t i = 0; i < length && same; ++i)
      same = std::toupper(static_cast<unsigned char>(entry[i])) == name[i];
    if (same) return true;
  }
  return false;
}

std::vector<char> EnvironmentWithTemp(const std::string& folder) {
  std::vector<char> block;
  char* strings = GetEnvironmentStringsA();
  for (const char* entry = strings; *entry; entry += std::strlen(entry) + 1) {
    if (IsTempVariable(entry)) continue;
    block.insert(block.end(), entry, entry + std::strlen(entry) + 1);
  }
  FreeEnvironmentStringsA(strings);
  for (const std::string& text : {"TEMP=" + folder, "TMP=" + folder})
    block.insert(block.end(), text.c_str(), text.c_str() + text.size() + 1);
  block.push_back('\0');
  return block;
}

HANDLE InheritableFile(const std::string& path) {
  // The TRUE marks the handle as inheritable; without it the child could not use it, even though
  // CreateProcessA is told to pass handles on.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
  return file;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // The text is read as raw bytes, so a line ended by "\r\n" still carries its '\r' after
    // getline.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Every entry of folder, files and folders alike.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

// The child's temporary folder, removed with what it holds when the run is read.
class PrivateTemp {
 public:
  explicit PrivateTemp(std::string path) : path_(std::move(path)) {
    if (!CreateDirectoryA(path_.c_str(), nullptr)) throw std::runtime_error("cannot make " + path_);
  }
  ~PrivateTemp() {
    for (const std::string& name : ListFiles(path_)) DeleteFileA((path_ + "\\" + name).c_str());
    RemoveDirectoryA(path_.c_str());
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

ToolRun RunZelkRun(const std::string& arguments) {
  ScratchFolder work;
  PrivateTemp privateTemp(work.File("temp"));
  const std::string& temp = privateTemp.Path();
  std::vector<char> environment = EnvironmentWithTemp(temp);

  HANDLE out = InheritableFile(work.File("out.txt"));
  HANDLE err = InheritableFile(work.File("err.txt"));
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  std::string command = "\"" + WindowsPath(ZELK_RUN_EXE) + "\" " + arguments;
  PROCESS_INFORMATION started = {};
  BOOL ok =
      CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, environment.data(), nullptr, &startup, &started);
  CloseHandle(out);
  CloseHandle(err);
  if (!ok) throw std::runtime_error("cannot start " + command);
  CloseHandle(started.hThread);
  DWORD waited = WaitForSingleObject(started.hProcess, 120000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(started.hProcess, 1);
  ToolRun run;
  GetExitCodeProcess(started.hProcess, &run.exitCode);
  CloseHandle(started.hProcess);
  if (waited != WAIT_OBJECT_0) throw std::runtime_error("zelk-run did not end: " + command);

  run.output = Lines(ReadFileBytes(work.File("out.txt")));
  run.errors = ReadFileBytes(work.File("err.txt"));
  run.leftInTemp = Entries(temp);
  return run;
}
