#include "run/ActionRun.h"

#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "base/ActionLog.h"
#include "base/InstallerApi.h"
#include "base/WholeProperty.h"
#include "base/ZelkVersion.h"
#include "call/WideText.h"
#include "front/ActionExport.h"
#include "ini/IniFile.h"
#include "installer/PackagePlatform.h"
#include "installer/StagedFile.h"
#include "run/ConsoleLog.h"
#include "run/ScriptSession.h"
#include "run/TempFileLedger.h"
#include "run/WrittenProperties.h"
#include "stage/ActionDescription.h"
#include "stage/SessionDescription.h"
#include "stage/Startup.h"

namespace {

constexpr int kCustomActionInScript = 0x400;
constexpr UINT kTemplateProperty = 7;  // the summary's Template: "platform;languages"

// A line of zelk-run's own among the log lines.
void Note(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Note(const char* format, ...) {
  std::printf("zelk-run: ");
  va_list arguments;
  va_start(arguments, format);
  std::vprintf(format, arguments);
  va_end(arguments);
  std::printf("\n");
  // Flushed at once, so the line is already out if the called function ends the process.
  std::fflush(stdout);
}

// Empty when the property cannot be read.
std::string PropertyValue(MSIHANDLE session, const std::string& name) {
  std::string value;
  ReadWholeProperty(session, name.c_str(), value);
  return value;
}

// A property written through the wide forms, as UTF-8.
std::string WidePropertyValue(MSIHANDLE session, const std::string& name) {
  std::wstring value;
  ReadWholeWideProperty(session, WideName(name.c_str()).c_str(), value);
  return Utf8FromWide(value.c_str());
}

// The CustomAction row that runs the export from the installation script, if any: its
// name is the property whose value the installer hands to the action as CustomActionData.
std::string InScriptActionOf(MSIHANDLE session, const std::string& exportName) {
  OwnedMsiHandle database(MsiGetActiveDatabase(session));
  OwnedMsiHandle view, parameters, row;
  if (!database) return std::string();
  if (MsiDatabaseOpenViewA(database.Get(), "SELECT `Action`, `Type` FROM `CustomAction` WHERE `Target` = ?",
                           view.Receive()) != ERROR_SUCCESS)
    return std::string();
  parameters.Reset(MsiCreateRecord(1));
  MsiRecordSetStringA(parameters.Get(), 1, exportName.c_str());
  if (MsiViewExecute(view.Get(), parameters.Get()) != ERROR_SUCCESS) return std::string();
  while (MsiViewFetch(view.Get(), row.Receive()) == ERROR_SUCCESS) {
    if (MsiRecordGetInteger(row.Get(), 2) & kCustomActionInScript) {
      char name[256] = "";
      DWORD size = sizeof name;
      if (MsiRecordGetStringA(row.Get(), 1, name, &size) == ERROR_SUCCESS) return name;
    }
  }
  return std::string();
}

// NAME=VALUE for each property the section writes back; hidden values stay masked.
std::vector<std::string> DescribeWrittenProperties(MSIHANDLE session, const std::string& section) {
  // The description is read again from the staged file, not kept from the action's run. When its
  // path cannot be made or it cannot be loaded, the list is just empty and the action's result
  // stays as it was.
  ValueText stagedName;
  ValueText stagedPath;
  GetStagedFileName(session, stagedName);
  std::vector<std::string> lines;
  if (!MakeTempPath(stagedName.c_str(), stagedPath)) return lines;
  CIniFile description;
  if (!description.Load(stagedPath.c_str())) return lines;
  ActionLog masking(session, "zelk-run");
  for (const WrittenProperty& property : WrittenProperties(description, section.c_str())) {
    const std::string& name = property.name;
    std::string value = property.wide ? WidePropertyValue(session, name) : PropertyValue(session, name);
    lines.push_back(name + "=" + ActionLog::Shown(name.c_str(), value.c_str()));
  }
  return lines;
}

// The platform the package's summary names; false when the summary cannot be read.
bool ReadPackagePlatform(MSIHANDLE database, std::string& platform) {
  OwnedMsiHandle summary;
  if (MsiGetSummaryInformationA(database, nullptr, 0, summary.Receive()) != ERROR_SUCCESS) return false;
  char value[256] = "";
  DWORD size = sizeof value;
  UINT type = 0;
  if (MsiSummaryInfoGetPropertyA(summary.Get(), kTemplateProperty, &type, nullptr, nullptr, value, &size) !=
      ERROR_SUCCESS)
    return false;
  platform = PlatformOfTemplate(value);
  return true;
}

// This process runs the code of one width: Zelk's own and the modules it loads. A package of
// the other width would fail in ways that say nothing of the cause (its Binary modules do not
// load, its paths are the other view's): the right tool is named instead.
bool IsPackageOfThisWidth(MSIHANDLE database, const std::string& package) {
  std::string platform;
  if (!ReadPackagePlatform(database, platform)) return true;
  const char* width = ZelkWidthOfPlatform(platform);
  if (width && std::string(width) == kZelkWidth) return true;
  if (width)
    std::fprintf(stderr,
                 "zelk-run: %s is a package for %s, and this zelk-run runs %s packages: run it with the %s "
                 "zelk-run.exe (tools/%s/ of the release archive)\n",
                 package.c_str(), platform.empty() ? "Intel" : platform.c_str(), kZelkWidth, width, width);
  else
    std::fprintf(stderr, "zelk-run: %s is a package for %s: zelk-run runs the actions of x86 and x64 packages only\n",
                 package.c_str(), platform.c_str());
  return false;
}

// Start-up's description in the session names every section an action of it can run.
bool DescriptionHasSection(MSIHANDLE session, const std::string& section) {
  CIniFile description;
  return ReadSessionDescription(session, description) != SessionStage::kStarted ||
         HasActionSection(description, section.c_str());
}

// The installer requires the three costing actions in this order, so the first failure ends the
// sequence.
bool RunCosting(MSIHANDLE session) {
  for (const char* action : {"CostInitialize", "FileCost", "CostFinalize"}) {
    UINT answer = MsiDoActionA(session, action);
    if (answer != ERROR_SUCCESS) {
      std::fprintf(stderr, "zelk-run: %s answered %u\n", action, answer);
      return false;
    }
  }
  return true;
}

int RunInSession(MSIHANDLE session, const RunOptions& options) {
  const std::string exportName = "DLL" + std::to_string(options.actionNumber);
  for (const auto& property : options.properties) {
    UINT answer = MsiSetPropertyA(session, property.first.c_str(), property.second.c_str());
    if (answer != ERROR_SUCCESS) {
      std::fprintf(stderr, "zelk-run: property %s cannot be set (installer error %u)\n", property.first.c_str(),
                   answer);
      return kRunNotStarted;
    }
  }
  if (!RunCosting(session)) return kRunNotStarted;

  std::string scriptAction;
  if (options.deferred) {
    scriptAction = InScriptActionOf(session, exportName);
    if (scriptAction.empty())
      Note(
          "%s runs as from the installation script, but no in-script CustomAction row targets it: "
          "start-up gives it no hand-over record, and it fails as it would in an installation",
          exportName.c_str());
    else
      Note("%s runs as from the installation script, as action %s", exportName.c_str(), scriptAction.c_str());
  }

  UINT result = ERROR_INSTALL_FAILURE;
  std::vector<std::string> written;
  bool described = true;
  {
    ConsoleLog::Echo echo;
    if (RunStartup(session) != ERROR_SUCCESS) {
      Note("ZelkStartup failed: %s is not run", exportName.c_str());
    } else if (!DescriptionHasSection(session, exportName)) {
      described = false;
    } else if (options.deferred) {
      std::string data = scriptAction.empty() ? std::string() : PropertyValue(session, scriptAction);
      // The called function reads it from the open package itself.
      MsiSetPropertyA(session, "CustomActionData", data.c_str());
      ScriptSession script(data);
      result = RunActionExport(options.actionNumber, session);
    } else {
      result = RunActionExport(options.actionNumber, session);
    }
    if (described) written = DescribeWrittenProperties(session, exportName);
    RunCleanup(session);
  }
  if (!described) {
    std::fprintf(stderr, "zelk-run: the description file has no section [%s]: there is no action %s to run\n",
                 exportName.c_str(), exportName.c_str());
    return kRunNotStarted;
  }
  if (options.deferred && !written.empty())
    Note("run from the installation script: nothing was written back; the properties as they stand:");
  for (const std::string& line : written) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return static_cast<int>(result);
}

std::string FullPath(const std::string& path) {
  char full[MAX_PATH + 1] = "";
  DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  // A result too long for the buffer is reported as the room it needs, not as a failure. In both
  // cases the path goes on as given, and opening the package reports any trouble.
  if (length == 0 || length >= sizeof full) return path;
  return full;
}

}  // namespace

int RunOneAction(const RunOptions& options, TempFileLedger::Listener* listener) {
  TempFileLedger ledger(listener);
  int result = kRunNotStarted;
  {
    ConsoleLog console;
    OwnedMsiHandle database;
    OwnedMsiHandle session;
    const std::string package = FullPath(options.package);
    // Opened by path, the package of an installed product is the installer's cached copy;
    // opened from a database handle, it is the file named here.
    UINT answer = MsiOpenDatabaseA(package.c_str(), MSIDBOPEN_READONLY, database.Receive());
    if (answer == ERROR_SUCCESS && !IsPackageOfThisWidth(database.Get(), package)) return kRunNotStarted;
    if (answer == ERROR_SUCCESS) {
      const std::string handle = "#" + std::to_string(database.Get());
      answer = MsiOpenPackageExA(handle.c_str(), MSIOPENPACKAGEFLAGS_IGNOREMACHINESTATE, session.Receive());
    }
    if (answer != ERROR_SUCCESS) {
      std::fprintf(stderr, "zelk-run: package %s cannot be opened (installer error %u)\n", package.c_str(), answer);
      return kRunNotStarted;
    }
    Note("opened %s", package.c_str());
    result = RunInSession(session.Get(), options);
  }
  // After the session: the installer lets go of nothing of ours before. What is left, the
  // listener's process removes once this one has ended.
  for (const std::string& kept : ledger.Sweep())
    if (!listener) std::fprintf(stderr, "zelk-run: could not remove %s\n", kept.c_str());
  return result;
}
