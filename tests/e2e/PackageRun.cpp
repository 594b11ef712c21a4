#include "PackageRun.h"

#include <msi.h>
#include <msiquery.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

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
  if (MsiDatabaseOpenViewA(database.handle, "SELECT `Value` FROM `Property` WHERE `Property` = 'ProductCode'",
                           &view.handle) != ERROR_SUCCESS ||
      MsiViewExecute(view.handle, 0) != ERROR_SUCCESS || MsiViewFetch(view.handle, &record.handle) != ERROR_SUCCESS)
    throw std::runtime_error("no ProductCode in " + packagePath);
  char code[64] = "";
  DWORD size = sizeof code;
  MsiRecordGetStringA(record.handle, 1, code, &size);
  return code;
}

// Compares without regard to case, but only on the entry's side: name must be given in capitals.
// The '=' has to follow the name directly, so "Temp=C:\x" matches "TEMP" (entry[4] is '=') while
// "TEMPDIR=x" does not (entry[4] is 'D').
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
    // The old values must be left out, not merely followed by new ones: a block with two TEMP
    // entries would leave it open which one the child sees.
    if (SameName(text, "TEMP") || SameName(text, "TMP") || SameName(text, "ZELK_E2E_JOURNAL")) continue;
    block.insert(block.end(), text.begin(), text.end());
    block.push_back('\0');
  }
  FreeEnvironmentStringsA(strings);
  // Drops the trailing backslash: "...\temp\" is handed on as "...\temp".
  std::string folder = tempFolder.substr(0, tempFolder.size() - 1);
  for (const std::string& text : {"TEMP=" + folder, "TMP=" + folder, "ZELK_E2E_JOURNAL=" + journal}) {
    block.insert(block.end(), text.begin(), text.end());
    block.push_back('\0');
  }
  // An empty string ends the block: this second zero after the last entry's own tells
  // CreateProcess where to stop reading.
  block.push_back('\0');
  return block;
}

// A missing file reads as an empty one, so the readers built on this answer "nothing recorded"
// instead of throwing when an installation ended before its file was written.
std::string ReadIfPresent(const std::string& path) { return FileExists(path) ? ReadFileBytes(path) : std::string(); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  // A final line break adds no empty line: "a\r\nb\r\n" gives "a" and "b". Empty lines in between
  // are kept.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A removal's time. One that does not end in time fails the run rather than going on beside
// the next installation.
constexpr DWORD kRemovalTimeoutMs = 120000;
// How often a start that Wine could not bring up is tried.
constexpr int kStartAttempts = 3;

// Wine's installer takes a product for installed (and sets Installed, which makes a
// maintenance run of an installation) when the product's uninstall entry exists, whatever
// its registration says. The entry of a 32-bit package in a 64-bit prefix lies in the 32-bit
// registry view, that of an x64 package in the 64-bit one.
bool UninstallEntryExists(const std::string& productCode) {
  std::string path = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + productCode;
  // Both views are asked because the package's bitness is not known here; an entry in either one
  // counts.
  for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, &key) == ERROR_SUCCESS) {
      RegCloseKey(key);
      return true;
    }
  }
  return false;
}

// The installer lists the properties of the installation at the end of its log; Installed
// among them means that it found the product installed.
bool IsMaintenanceRunLog(const std::string& log) {
  for (const std::string& line : Lines(log))
    if (line.rfind("Property(S): Installed = ", 0) == 0) return true;
  return false;
}

// The installer program: msiexec.exe as the system's search finds it, or the one that
// ZELK_E2E_INSTALLER names (the 64-bit installer of a 64-bit prefix, for a 32-bit test program).
std::string InstallerProgram() {
  char program[MAX_PATH + 1] = "";
  DWORD length = GetEnvironmentVariableA("ZELK_E2E_INSTALLER", program, sizeof program);
  if (length == 0) return "msiexec.exe";
  // When the buffer is too small the call answers the size it needs instead of the length copied,
  // so a result this large means that program holds no usable path.
  if (length >= sizeof program) throw std::runtime_error("ZELK_E2E_INSTALLER is too long");
  // Quoted because it becomes the first word of a command line, where a space in the path would
  // otherwise end the program's name.
  return std::string("\"") + program + "\"";
}

// One variable of this process's environment, set for as long as this object lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    char old[32768];
    DWORD length = GetEnvironmentVariableA(name, old, sizeof old);
    // Zero length covers a variable that was not set; the destructor then removes it again by
    // passing null instead of a value.
    had_ = length > 0 && length < sizeof old;
    if (had_) old_ = old;
    SetEnvironmentVariableA(name, value.c_str());
  }
  ~ScopedVariable() { SetEnvironmentVariableA(name_, had_ ? old_.c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers here pass literals.
  const char* name_;
  bool had_ = false;
  std::string old_;
};

int WINAPI PassInfoLine(void* context, UINT type, LPCSTR message) {
  // The top byte of type holds the kind of message, the lower bits hold message box flags; without
  // the mask a line with flags set would not compare equal.
  if ((type & 0xFF000000u) == INSTALLMESSAGE_INFO && message)
    (*static_cast<const PackageRun::InfoLine*>(context))(message);
  // Zero says that the message was not handled here, so the installer carries on with it as usual.
  return 0;
}

constexpr DWORD kVerboseLog = INSTALLLOGMODE_FATALEXIT | INSTALLLOGMODE_ERROR | INSTALLLOGMODE_WARNING |
                              INSTALLLOGMODE_USER | INSTALLLOGMODE_INFO | INSTALLLOGMODE_RESOLVESOURCE |
                              INSTALLLOGMODE_OUTOFDISKSPACE | INSTALLLOGMODE_ACTIONSTART | INSTALLLOGMODE_ACTIONDATA |
                              INSTALLLOGMODE_COMMONDATA | INSTALLLOGMODE_PROPERTYDUMP | INSTALLLOGMODE_VERBOSE;

}  // namespace

PackageRun::PackageRun(const std::string& package, const std::string& tempFolderName)
    : packagePath_(FixturePath(package)) {
  productCode_ = ReadProductCode(packagePath_);
  char name[MAX_PATH + 1] = "";
  if (!GetTempFileNameA(::TempFolder().c_str(), "ze", 0, name)) throw std::runtime_error("no work folder name");
  DeleteFileA(name);
  workFolder_ = std::string(name) + "\\";
  tempFolder_ = workFolder_ + tempFolderName + "\\";
  if (!CreateDirectoryA(workFolder_.c_str(), nullptr) || !CreateDirectoryA(tempFolder_.c_str(), nullptr))
    throw std::runtime_error("cannot make " + tempFolder_);
  environment_ = ChildEnvironment(tempFolder_, WorkFile("journal.txt"));
  UninstallIfInstalled();
}

PackageRun::~PackageRun() {
  // An installation that a failed test left running ends first: no removal runs beside it.
  if (Running()) {
    TerminateProcess(process_.Get(), 1);
    WaitForSingleObject(process_.Get(), 10000);
  }
  try {
    // The folder is deleted only after this, since the removal runs with its TEMP inside it.
    // Exceptions must be caught here: one that left the destructor would end the whole test
    // program.
    UninstallIfInstalled();
  } catch (const std::exception& e) {
    // Said here: the next run of the package would only see its installation go wrong.
    ADD_FAILURE() << e.what();
  }
  RemoveTree(workFolder_);
}

void PackageRun::StartInstaller(const std::string& arguments) {
  if (Running()) throw std::runtime_error("an installer of " + productCode_ + " still runs");
  std::string command = InstallerProgram() + " " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  // Under load Wine now and then fails to bring a new process up (ERROR_INTERNAL_ERROR: it
  // ended before it ran anything, seen for the 64-bit installer started from a 32-bit test
  // program); nothing was done, so the start is tried again a few times.
  for (int attempt = 1;; ++attempt) {
    // The command line is passed as a writable buffer, as CreateProcess requires, and the
    // environment as ANSI text, which is what creation flags without CREATE_UNICODE_ENVIRONMENT
    // mean.
    if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, environment_.data(), nullptr, &startup,
                       &started))
      break;
    DWORD error = GetLastError();
    // Any other error is final at once. For this one, attempts 1 and 2 are each followed by half a
    // second's pause, and attempt 3 throws.
    if (error != ERROR_INTERNAL_ERROR || attempt == kStartAttempts)
      throw std::runtime_error("cannot start " + command + ": error " + std::to_string(error) + " (attempt " +
                               std::to_string(attempt) + ")");
    Sleep(500);
  }
  CloseHandle(started.hThread);
  // Closes the handle of the previous installer, which the Running check above has shown to have
  // ended.
  process_.Reset(started.hProcess);
}

void PackageRun::Start(const std::string& properties, const char* userInterface) {
  RefuseMaintenanceRun();
  installing_ = true;
  StartInstaller("/i \"" + packagePath_ + "\" " + userInterface + " /l*v \"" + WorkFile("install.log") +
                 "\" PROBE_FILE=\"" + WorkFile("probe.txt") + "\" " + properties);
}

DWORD PackageRun::InstallHere(const InfoLine& onInfo, const std::string& properties) {
  RefuseMaintenanceRun();
  // The installer starts its action server from this process: it inherits these.
  std::string folder = tempFolder_.substr(0, tempFolder_.size() - 1);
  // These live until the function returns, so the installer call below runs entirely under them
  // and the test program's own values come back afterwards.
  ScopedVariable temp("TEMP", folder), tmp("TMP", folder), journal("ZELK_E2E_JOURNAL", WorkFile("journal.txt"));
  INSTALLUILEVEL previousLevel = MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
  INSTALLUI_HANDLERA previousHandler =
      MsiSetExternalUIA(&PassInfoLine, INSTALLLOGMODE_INFO, const_cast<InfoLine*>(&onInfo));
  MsiEnableLogA(kVerboseLog, WorkFile("install.log").c_str(), 0);
  std::string commandLine = "PROBE_FILE=\"" + WorkFile("probe.txt") + "\" " + properties;
  UINT result = MsiInstallProductA(packagePath_.c_str(), commandLine.c_str());
  // Logging, handler and interface level belong to the whole process, so they are put back before
  // the next test in it can run.
  MsiEnableLogA(0, nullptr, 0);
  MsiSetExternalUIA(previousHandler, 0, nullptr);
  MsiSetInternalUI(previousLevel, nullptr);
  // The installer's own result, with the same values as msiexec's exit code, such as 0 or 1603. No
  // process is recorded, so there is nothing for Wait to wait for afterwards.
  return result;
}

bool PackageRun::Running() const { return process_.Get() && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }

DWORD PackageRun::Wait(DWORD timeoutMs) {
  if (!installing_) throw std::runtime_error("no installation started");
  DWORD code = WaitForInstaller(timeoutMs);
  // Checked only once the process has ended, because the property list that gives a maintenance
  // run away stands at the end of the log.
  if (IsMaintenanceRunLog(Log()))
    throw std::runtime_error("the installer found " + productCode_ +
                             " installed: a maintenance run, where the package's actions do not run");
  return code;
}

DWORD PackageRun::WaitForInstaller(DWORD timeoutMs) {
  DWORD waited = WaitForSingleObject(process_.Get(), timeoutMs);
  if (waited == WAIT_FAILED)
    throw std::runtime_error("cannot wait for msiexec: error " + std::to_string(GetLastError()));
  if (waited != WAIT_OBJECT_0) {
    TerminateProcess(process_.Get(), 1);
    WaitForSingleObject(process_.Get(), 10000);
    throw std::runtime_error("msiexec did not end within " + std::to_string(timeoutMs) + " ms");
  }
  DWORD code = 0;
  GetExitCodeProcess(process_.Get(), &code);
  return code;
}

bool PackageRun::Registered() const {
  // Either sign is enough: the installer's own registration and the uninstall entry can disagree,
  // and each can make the next installation a maintenance run.
  return MsiQueryProductStateA(productCode_.c_str()) != INSTALLSTATE_UNKNOWN || UninstallEntryExists(productCode_);
}

void PackageRun::RefuseMaintenanceRun() const {
  if (Registered())
    throw std::runtime_error(productCode_ + " is still registered: its installation would be a maintenance run");
}

void PackageRun::UninstallIfInstalled() {
  if (!Registered()) return;
  installing_ = false;
  StartInstaller("/x " + productCode_ + " /qn");
  DWORD code = WaitForInstaller(kRemovalTimeoutMs);
  // The registration decides whether the removal worked; the exit code only goes into the message.
  if (Registered())
    throw std::runtime_error("msiexec /x " + productCode_ + " ended with " + std::to_string(code) +
                             " and left the product registered");
}

std::vector<std::string> PackageRun::TempFiles() const { return ListFiles(tempFolder_); }

std::string PackageRun::InstalledModulePath() const {
  char programFiles[MAX_PATH + 1] = "";
  GetEnvironmentVariableA("ProgramFiles", programFiles, sizeof programFiles);
  // Needs a package name that starts with "e2e_": "...\e2e_arguments.msi" becomes "arguments.msi"
  // here and "arguments" after the last four characters go, which names the folder under ZelkE2E.
  std::string caseName = packagePath_.substr(packagePath_.rfind("\\e2e_") + 5);
  caseName.resize(caseName.size() - 4);  // ".msi"
  return std::string(programFiles) + "\\ZelkE2E\\" + caseName + "\\zelk_e2e.dll";
}

std::vector<std::map<std::string, std::string>> PackageRun::PropertyRecords() const {
  // One record is open from the start. Each "--" closes it and opens the next, and the one still
  // open at the end is dropped: "A=1", "--", "B=2" gives a single record, and a missing file gives
  // none.
  std::vector<std::map<std::string, std::string>> records(1);
  for (const std::string& line : Lines(ReadIfPresent(WorkFile("probe.txt")))) {
    if (line == "--") {
      records.emplace_back();
      continue;
    }
    std::size_t equals = line.find('=');
    // Split at the first '=', so a value may contain more of them. A name repeated within a record
    // keeps its last value.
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
  // Same scheme as PropertyRecords, except that a run that found no files still counts, as an
  // empty listing, so indexes match the runs.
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
    // Lines with fewer than two tabs are skipped. For "f\tp\tr" the tabs are at 1 and 3, giving
    // "f", "p" and "r"; further tabs stay in the last field.
    if (second == std::string::npos) continue;
    calls.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1), line.substr(second + 1)});
  }
  return calls;
}

std::string PackageRun::Log() const {
  std::string bytes = ReadIfPresent(WorkFile("install.log"));
  // The installer may write its log as UTF-16; the tests search it as plain text.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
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
    // Tested before the search for '=', because a section name may contain one: "[DLL9' OR
    // '1'='1]" is a header, not a pair.
    if (line[0] == '[' && line.find(']') != std::string::npos) {
      section = line.substr(1, line.find(']') - 1);
      // The lookup alone creates the entry, so a section without any pairs still shows up in the
      // result.
      sections[section];
      continue;
    }
    std::size_t equals = line.find('=');
    if (equals != std::string::npos) sections[section][line.substr(0, equals)] = line.substr(equals + 1);
  }
  return sections;
}

// The backslash at the end of folder matters: without it the pattern "work*" would also match
// neighbours whose names begin alike, and delete them.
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
    // The search must be closed first, as an open one can keep the folder from being removed.
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

// Without a backslash in path, rfind gives npos, adding 1 wraps to 0, and the result is empty.
// "C:\a\b.dll" gives "C:\a\".
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('\\') + 1); }

bool IsDebuggerSettingsCopy(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // More than 6 characters means at least one between "vn" and ".tmp": "VN1.tmp" matches, "vn.tmp"
  // does not. The module copies that begin with "_vn" do not match either.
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
    // An export name has no spaces, so a line with other text before the marker is passed over.
    if (exportName.find(' ') != std::string::npos) continue;
    // The marker is 10 characters long: in "DLL0: failed: Unknown source 'Foo'." it starts at 4
    // and the message at 14. The message is not trimmed, so a trailing space must be in the
    // expected text too.
    failures.emplace_back(exportName, line.substr(marker + 10));
  }
  return failures;
}
