#include "stage/Startup.h"

#include "base/ActionLog.h"
#include "base/FailureMessage.h"
#include "base/FileSystemApi.h"
#include "base/InstallerApi.h"
#include "base/ZelkException.h"
#include "base/ZelkVersion.h"
#include "installer/BinaryTempFile.h"
#include "installer/LeftBehindCopies.h"
#include "installer/SessionDatabase.h"
#include "installer/StagedFile.h"
#include "stage/DebuggerSettingsCopy.h"
#include "stage/SessionDescription.h"
#include "stage/StartupHandover.h"
#include "stage/StartupSteps.h"

namespace {

constexpr UINT kStartupFailed = ERROR_INSTALL_FAILURE;
constexpr unsigned kMessageExtractFailed = 2000;
constexpr unsigned kMessageInvalidFileKey = 2012;

UINT Stage(MSIHANDLE session) {
  // Every step that queries the package borrows one database handle.
  SessionDatabaseScope database(session);
  // Copies that earlier installations could not delete are free by now, unless their
  // process still runs.
  DeleteLeftBehindCopies();
  // The product code names the staged file and goes into it: read once.
  StartupFacts facts;
  ValueText productCode;
  ReadProductCode(session, productCode);
  facts.productCode = productCode.c_str();
  ValueText stagedName;
  StagedFileNameOf(productCode.c_str(), stagedName);
  // A staged file that is still there is that of an installation that failed before its
  // clean-up: the debugger settings copy it names goes before the file is replaced.
  ValueText earlierStaged;
  if (MakeTempPath(stagedName.c_str(), earlierStaged)) DeleteDebuggerSettingsCopy(earlierStaged.c_str());
  // Kept after start-up: the staged file is the actions' description until clean-up.
  CBinaryTempFile description(session, kDescriptionRow, stagedName.c_str(), false);
  ActionLog::Write("staged description file %s", description.Path());
  // What start-up hands on is taken from the package and from what it did, never read back
  // from the staged file, which another process of the user may change meanwhile.
  facts.stagedPath = description.Path();
  ReadDescription(session, facts);
  RecordInstalledComponents(session, facts);
  StageDebuggerSettings(session, facts);
  WalkSourceEntries(session, description.Path(), WalkMode::Preparation, &facts);
  HandOverToInScriptActions(session, facts);
  HandOverToImmediateActions(session, facts);
  ActionLog::Write("result 0");
  return ERROR_SUCCESS;
}

}  // namespace

UINT RunStartup(MSIHANDLE session) {
  ActionLog log(session, "ZelkStartup");
  // Which build ran, for whoever reads the log of a shipped package: start-up runs once per
  // installation.
  ActionLog::Write("Zelk %s (%s)", kZelkVersion, kZelkWidth);
  try {
    return Stage(session);
  } catch (const CZelkException& failure) {
    ReportFailure(failure.kind == FAIL_BINARY_EXTRACT ? kMessageExtractFailed : kMessageInvalidFileKey,
                  failure.text.c_str());
  } catch (...) {
    // Nothing else is raised by the steps; should anything be (no memory), the installer
    // still gets an answer instead of an exception crossing its call.
    ReportFailure(kMessageCalleeProblem, "");
  }
  ActionLog::Write("result %u", kStartupFailed);
  return kStartupFailed;
}

UINT RunCleanup(MSIHANDLE session) {
  ActionLog log(session, "ZelkCleanup");
  try {
    // Start-up's own description in the session names the copies it made; the staged file,
    // which any program of the user can change, only where the session holds none (clean-up
    // in another sequence or session than start-up).
    CIniFile sessionDescription;
    const bool inSession = ReadSessionDescription(session, sessionDescription);
    // Actions after clean-up find no description, as they find no staged file.
    if (inSession) Installer().SetProperty(session, kSessionDescriptionProperty, "");
    ValueText stagedName;
    ValueText stagedPath;
    GetStagedFileName(session, stagedName);
    if (!MakeTempPath(stagedName.c_str(), stagedPath)) {
      ActionLog::Write("no staged description file: the temporary folder cannot be had");
      return ERROR_SUCCESS;
    }
    if (inSession) {
      ActionLog::Write("the copies to delete are those of start-up's description in the session");
      DeleteDebuggerSettingsCopy(sessionDescription);
    } else {
      DeleteDebuggerSettingsCopy(stagedPath.c_str());
    }
    WalkSourceEntries(session, stagedPath.c_str(), WalkMode::Cleanup, nullptr,
                      inSession ? &sessionDescription : nullptr);
    bool removed = FileSystem().RemoveFile(stagedPath.c_str());
    ActionLog::Write("%s %s", removed ? "deleted" : "could not delete", stagedPath.c_str());
    DeleteLeftBehindCopies();
  } catch (...) {
    // Clean-up reports nothing: whatever it could not remove stays behind.
  }
  return ERROR_SUCCESS;
}
