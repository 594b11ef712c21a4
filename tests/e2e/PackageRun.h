#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The handle of the installer process a run started, closed when another replaces it and
// when the run goes: never closed twice, so that a handle value reused for the next process
// is never closed behind the run's back.
class InstallerProcess {
 public:
  InstallerProcess() = default;
  ~InstallerProcess() { Reset(nullptr); }
  InstallerProcess(const InstallerProcess&) = delete;
  InstallerProcess& operator=(const InstallerProcess&) = delete;

  void Reset(HANDLE process) {
    if (handle_) CloseHandle(handle_);
    handle_ = process;
  }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// One installation of a fixture package by the installer program itself (msiexec /i /qn;
// ZELK_E2E_INSTALLER may name another msiexec.exe), run as a child process in this test's
// Wine prefix. The child gets a work folder of its own: its temporary folder (so that what
// the installation leaves behind can be listed exactly, while other tests run beside it),
// the probe's files, the module's journal and the installer's log. The product is
// uninstalled again when the run goes, and before it starts if an earlier run left it
// installed; every removal is waited for, so that none still runs when the next
// installation starts (it would find the product registered and make a maintenance run of
// it, where none of the packages' actions run).
class PackageRun {
 public:
  // package: a fixture file name, e.g. "e2e_arguments.msi"; tempFolderName: the name of the
  // installation's temporary folder inside the work folder (in the ANSI code page).
  explicit PackageRun(const std::string& package, const std::string& tempFolderName = "temp");
  ~PackageRun();
  PackageRun(const PackageRun&) = delete;
  PackageRun& operator=(const PackageRun&) = delete;

  // Starts the installation; properties are added to the command line as they stand, and
  // userInterface is its level ("/qn" none, "/qb" a basic one that shows the installer's
  // messages as boxes). Fails when an installer of this run still runs or the product is
  // still registered.
  void Start(const std::string& properties = "", const char* userInterface = "/qn");
  bool Running() const;
  // Waits for the installation to end and answers msiexec's exit code. An installation that
  // does not end in time is killed and fails the test, and so does one that the log shows
  // was a maintenance run after all.
  DWORD Wait(DWORD timeoutMs = 120000);
  DWORD Install(const std::string& properties = "") {
    Start(properties);
    return Wait();
  }

  // Installs in this process by the installer's own call (MsiInstallProductA), with the same
  // temporary folder, journal and log as a run of msiexec. onInfo sees each informational
  // line as the installer hands it on, while the action that wrote it waits for the answer:
  // a test can act at a point inside an action.
  using InfoLine = std::function<void(const std::string& line)>;
  DWORD InstallHere(const InfoLine& onInfo, const std::string& properties = "");

  // Removes the product, so that the next Install is a first installation again, in the
  // same temporary folder.
  void Uninstall() { UninstallIfInstalled(); }

  const std::string& ProductCode() const { return productCode_; }
  // The private temporary folder, with its trailing backslash, as the actions see it.
  const std::string& TempFolder() const { return tempFolder_; }
  // Names of the files left in the private temporary folder.
  std::vector<std::string> TempFiles() const;
  // Where the package installs its copy of the module (file key E2eModuleFile).
  std::string InstalledModulePath() const;

  // One record per run of the probe RecordProperties: property name to value.
  std::vector<std::map<std::string, std::string>> PropertyRecords() const;
  // The properties of the last probe record; fails the test when there is none.
  std::map<std::string, std::string> Properties() const;
  // What the probe CopyStagedFile copied; empty when it found no staged file.
  std::string StagedCopy() const;
  // The probe RecordTempFolder's listings, one per run.
  std::vector<std::vector<std::string>> TempListings() const;

  struct Call {
    std::string function;
    std::string modulePath;
    std::string received;
  };
  // The module's journal: every call of one of its functions, in order.
  std::vector<Call> Journal() const;
  // The installer's verbose log.
  std::string Log() const;

 private:
  DWORD WaitForInstaller(DWORD timeoutMs);
  void StartInstaller(const std::string& arguments);
  // True when the installer would take the product for installed.
  bool Registered() const;
  // Fails when the product is still registered.
  void RefuseMaintenanceRun() const;
  void UninstallIfInstalled();
  std::string WorkFile(const char* name) const { return workFolder_ + name; }

  std::string packagePath_;
  std::string productCode_;
  std::string workFolder_;  // with trailing backslash
  std::string tempFolder_;
  std::vector<char> environment_;
  InstallerProcess process_;
  bool installing_ = false;  // the process is an installation (msiexec /i), not a removal
};

// (export, message) for every "<export>: failed: <message>" line that Zelk wrote to the log.
std::vector<std::pair<std::string, std::string>> LoggedFailures(const std::string& log);
// "Name=value" pairs of a staged description file, by section (names as written).
std::map<std::string, std::map<std::string, std::string>> ParseIniText(const std::string& text);
// Removes a folder (with its trailing backslash) and all that is in it.
void RemoveTree(const std::string& folder);
// The folder part of a path, with its trailing backslash.
std::string FolderOf(const std::string& path);
// True when name matches "vn*.tmp", the debugger settings copy that start-up makes.
bool IsDebuggerSettingsCopy(const std::string& name);
