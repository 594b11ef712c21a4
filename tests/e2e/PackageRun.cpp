#include "PackageRun.h"

#include <msi.h>
#include <msiquery.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "support/TestFiles.h"
#include "support/TestSession.h"

namespace {

// Closes an installer handle when it goes.
struct MsiHandleOwner {
  MSIHANDLE handle = 0;
  ~MsiHandleOwner() {
    if (handle) MsiCloseHandle(handle);
  }
};

std::string ReadProductCode(const std::string& packagePath) {
  MsiHandleOwner database, view, record;
  if (MsiOpenDatabaseA(packagePath.c_str(), MSIDBOPEN_READONLY, &database.handle) != ERROR_SUCCESS)
    throw std::runtime_error("cannot open " + packagePath);
  if (MsiDatabaseOpenViewA(database.handle,
                           "SELECT `Value` FROM `Property` WHERE `Property` = 'ProductCode'",
                           &view.handle) != ERROR_SUCCESS ||
      MsiViewExecute(view.handle, 0) != ERROR_SUCCESS ||
      MsiViewFetch(view.handle, &record.handle) != ERROR_SUCCESS)
    throw std::runtime_error("no ProductCode in " + packagePath);
  char code[64] = "";
  DWORD size = sizeof code;
  MsiRecordGetStringA(record.handle, 1, code, &size);
  return code;
}

bool SameName(const std::string& entry, const char* name) {
  std::size_t length = std::strlen(name);
  if (entry.size() <= length || entry[length] != '=') return false;
  for (std::size_t i = 0; i < length; ++i)
    if (std::toupper(static_cast<unsigned char>(entry[i])) != name[i]) return false;
  return true;
}

// This process's environment with TEMP, TMP and the journal's path replaced.
std::vector<char> ChildEnvironment(const std::string& tempFolder, const std::string& journal) {
  std::vector<char> block;
  char* strings = GetEnvironmentStringsA();
  for (const char* entry = strings; *entry; entry += std::strlen(entry) + 1) {
    std::string text = entry;
    if (SameName(text, "TEMP") || SameName(text, "TMP") || SameName(text, "ZELK_E2E_JOURNAL")) continue;
    block.insert(block.end(), text.begin(), text.end());
    block.push_back('\0');
  }
  FreeEnvironmentStringsA(strings);
  std::string folder = tempFolder.substr(0, tempFolder.size() - 1);
  for (const std::string& text : {"TEMP=" + folder, "TMP=" + folder, "ZELK_E2E_JOURNAL=" + journal}) {
    block.insert(block.end(), text.begin(), text.end());
    block.push_back('\0');
  }
  block.push_back('\0');
  return block;
}

std::string ReadIfPresent(const std::string& path) { return FileExists(path) ? ReadFileBytes(path) : std::string(); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The installer program: msiexec.exe as the system's search finds it, or the one that
// ZELK_E2E_INSTALLER names (the 64-bit installer of a 64-bit prefix, for a 32-bit test program).
std::string InstallerProgram() {
  char program[MAX_PATH + 1] = "";
  DWORD length = GetEnvironmentVariableA("ZELK_E2E_INSTALLER", program, sizeof program);
  if (length == 0) return "msiexec.exe";
  if (length >= sizeof program) throw std::runtime_error("ZELK_E2E_INSTALLER is too long");
  return std::string("\"") + program + "\"";
}

// One variable of this process's environment, set for as long as this object lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    char old[32768];
    DWORD length = GetEnvironmentVariableA(name, old, sizeof old);
    had_ = length > 0 && length < sizeof old;
    if (had_) old_ = old;
    SetEnvironmentVariableA(name, value.c_str());
  }
  ~ScopedVariable() { SetEnvironmentVariableA(name_, had_ ? old_.c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

int WINAPI PassInfoLine(void* context, UINT type, LPCSTR message) {
  if ((type & 0xFF000000u) == INSTALLMESSAGE_INFO && message)
    (*static_cast<const PackageRun::InfoLine*>(context))(message);
  return 0;
}

constexpr DWORD kVerboseLog = INSTALLLOGMODE_FATALEXIT | INSTALLLOGMODE_ERROR | INSTALLLOGMODE_WARNING |
                              INSTALLLOGMODE_USER | INSTALLLOGMODE_INFO | INSTALLLOGMODE_RESOLVESOURCE |
                              INSTALLLOGMODE_OUTOFDISKSPACE | INSTALLLOGMODE_ACTIONSTART |
                              INSTALLLOGMODE_ACTIONDATA | INSTALLLOGMODE_COMMONDATA |
                              INSTALLLOGMODE_PROPERTYDUMP | INSTALLLOGMODE_VERBOSE;

}  // namespace

PackageRun::PackageRun(const std::string& package) : packagePath_(FixturePath(package)) {
  productCode_ = ReadProductCode(packagePath_);
  char name[MAX_PATH + 1] = "";
  if (!GetTempFileNameA(::TempFolder().c_str(), "ze", 0, name)) throw std::runtime_error("no work folder name");
  DeleteFileA(name);
  workFolder_ = std::string(name) + "\\";
  tempFolder_ = workFolder_ + "temp\\";
  if (!CreateDirectoryA(workFolder_.c_str(), nullptr) || !CreateDirectoryA(tempFolder_.c_str(), nullptr))
    throw std::runtime_error("cannot make " + tempFolder_);
  environment_ = ChildEnvironment(tempFolder_, WorkFile("journal.txt"));
  UninstallIfInstalled();
}

PackageRun::~PackageRun() {
  if (process_) {
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 1);
    WaitForSingleObject(process_, 10000);
    CloseHandle(process_);
  }
  try {
    UninstallIfInstalled();
  } catch (...) {
  }
  RemoveTree(workFolder_);
}

void PackageRun::StartInstaller(const std::string& arguments) {
  std::string command = InstallerProgram() + " " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, environment_.data(), nullptr,
                      &startup, &started))
    throw std::runtime_error("cannot start " + command);
  CloseHandle(started.hThread);
  if (process_) CloseHandle(process_);
  process_ = started.hProcess;
}

void PackageRun::Start(const std::string& properties) {
  StartInstaller("/i \"" + packagePath_ + "\" /qn /l*v \"" + WorkFile("install.log") + "\" PROBE_FILE=\"" +
                 WorkFile("probe.txt") + "\" " + properties);
}

DWORD PackageRun::InstallHere(const InfoLine& onInfo, const std::string& properties) {
  // The installer starts its action server from this process: it inherits these.
  std::string folder = tempFolder_.substr(0, tempFolder_.size() - 1);
  ScopedVariable temp("TEMP", folder), tmp("TMP", folder), journal("ZELK_E2E_JOURNAL", WorkFile("journal.txt"));
  INSTALLUILEVEL previousLevel = MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
  INSTALLUI_HANDLERA previousHandler =
      MsiSetExternalUIA(&PassInfoLine, INSTALLLOGMODE_INFO, const_cast<InfoLine*>(&onInfo));
  MsiEnableLogA(kVerboseLog, WorkFile("install.log").c_str(), 0);
  std::string commandLine = "PROBE_FILE=\"" + WorkFile("probe.txt") + "\" " + properties;
  UINT result = MsiInstallProductA(packagePath_.c_str(), commandLine.c_str());
  MsiEnableLogA(0, nullptr, 0);
  MsiSetExternalUIA(previousHandler, 0, nullptr);
  MsiSetInternalUI(previousLevel, nullptr);
  return result;
}

bool PackageRun::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

DWORD PackageRun::Wait(DWORD timeoutMs) {
  if (!process_) throw std::runtime_error("no installation started");
  if (WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, 10000);
    throw std::runtime_error("msiexec did not end within " + std::to_string(timeoutMs) + " ms");
  }
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

DWORD PackageRun::RunInstaller(const std::string& arguments, DWORD timeoutMs) {
  StartInstaller(arguments);
  return Wait(timeoutMs);
}

void PackageRun::UninstallIfInstalled() {
  if (MsiQueryProductStateA(productCode_.c_str()) != INSTALLSTATE_DEFAULT) return;
  RunInstaller("/x " + productCode_ + " /qn", 60000);
}

std::vector<std::string> PackageRun::TempFiles() const { return ListFiles(tempFolder_); }

std::string PackageRun::InstalledModulePath() const {
  char programFiles[MAX_PATH + 1] = "";
  GetEnvironmentVariableA("ProgramFiles", programFiles, sizeof programFiles);
  std::string caseName = packagePath_.substr(packagePath_.rfind("\\e2e_") + 5);
  caseName.resize(caseName.size() - 4);  // ".msi"
  return std::string(programFiles) + "\\ZelkE2E\\" + caseName + "\\zelk_e2e.dll";
}

std::vector<std::map<std::string, std::string>> PackageRun::PropertyRecords() const {
  std::vector<std::map<std::string, std::string>> records(1);
  for (const std::string& line : Lines(ReadIfPresent(WorkFile("probe.txt")))) {
    if (line == "--") {
      records.emplace_back();
      continue;
    }
    std::size_t equals = line.find('=');
    if (equals != std::string::npos) records.back()[line.substr(0, equals)] = line.substr(equals + 1);
  }
  records.pop_back();
  return records;
}

std::map<std::string, std::string> PackageRun::Properties() const {
  auto records = PropertyRecords();
  if (records.empty()) throw std::runtime_error("the probe recorded no properties");
  return records.back();
}

std::string PackageRun::StagedCopy() const { return ReadIfPresent(WorkFile("probe.txt.staged.ini")); }

std::vector<std::vector<std::string>> PackageRun::TempListings() const {
  std::vector<std::vector<std::string>> listings(1);
  for (const std::string& line : Lines(ReadIfPresent(WorkFile("probe.txt.temp.txt")))) {
    if (line == "--")
      listings.emplace_back();
    else
      listings.back().push_back(line);
  }
  listings.pop_back();
  return listings;
}

std::vector<PackageRun::Call> PackageRun::Journal() const {
  std::vector<Call> calls;
  for (const std::string& line : Lines(ReadIfPresent(WorkFile("journal.txt")))) {
    std::size_t first = line.find('\t');
    std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos) continue;
    calls.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1), line.substr(second + 1)});
  }
  return calls;
}

std::string PackageRun::Log() const {
  std::string bytes = ReadIfPresent(WorkFile("install.log"));
  // The installer may write its log as UTF-16; the tests search it as plain text.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::string narrow;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) narrow.push_back(bytes[i + 1] ? '?' : bytes[i]);
    return narrow;
  }
  return bytes;
}

std::map<std::string, std::map<std::string, std::string>> ParseIniText(const std::string& text) {
  std::map<std::string, std::map<std::string, std::string>> sections;
  std::string section;
  for (const std::string& line : Lines(text)) {
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[' && line.find(']') != std::string::npos) {
      section = line.substr(1, line.find(']') - 1);
      sections[section];
      continue;
    }
    std::size_t equals = line.find('=');
    if (equals != std::string::npos) sections[section][line.substr(0, equals)] = line.substr(equals + 1);
  }
  return sections;
}

void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(folder + name + "\\");
      else
        DeleteFileA((folder + name).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('\\') + 1); }

bool IsDebuggerSettingsCopy(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.size() > 6 && lower.compare(0, 2, "vn") == 0 && lower.compare(lower.size() - 4, 4, ".tmp") == 0;
}

std::vector<std::pair<std::string, std::string>> LoggedFailures(const std::string& log) {
  std::vector<std::pair<std::string, std::string>> failures;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t marker = line.find(": failed: ");
    if (marker == std::string::npos) continue;
    std::string exportName = line.substr(0, marker);
    if (exportName.find(' ') != std::string::npos) continue;
    failures.emplace_back(exportName, line.substr(marker + 10));
  }
  return failures;
}
