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
#include "stage/StartupRefresh.h"
#include "stage/StartupStateProperty.h"
#include "stage/StartupSteps.h"

namespace {

constexpr UINT kStartupFailed = ERROR_INSTALL_FAILURE;
constexpr unsigned kMessageExtractFailed = 2000;
constexpr unsigned kMessageInvalidFileKey = 2012;

// A start-up sequenced once more, after the immediate actions whose values in-script actions
// take: what the first one staged and copied stays as it is.
UINT Refresh(MSIHANDLE session) {
  StartupState state;
  if (!ReadStartupState(session, state)) {
    ActionLog::Write("start-up has run in this session already, and no in-script action has a record to refresh");
  } else {
    RefreshInScriptRecords(session, state);
    if (!WriteStartupState(session, state))
      ActionLog::Write(
          "what start-up handed over cannot be kept in the session: a start-up after this one refreshes "
          "no record");
  }
  ActionLog::Write("result 0");
  return ERROR_SUCCESS;
}

UINT Stage(MSIHANDLE session) {
  if (ReadSessionStage(session) == SessionStage::kStarted) return Refresh(session);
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
  StartupState state;
  HandOverToInScriptActions(session, facts, state);
  // A start-up later in the session gives these records anew; with none, it has nothing to do.
  if (!state.records.empty() && !WriteStartupState(session, state))
    ActionLog::Write(
        "what start-up handed over cannot be kept in the session: a start-up after this one refreshes "
        "no record");
  HandOverToImmediateActions(session, facts);
  ActionLog::Write("result 0");
  return ERROR_SUCCESS;
}

}  // namespace

UINT RunStartup(MSIHANDLE session) {
  ActionLog log(session, kStartupExport);
  // Which build ran, for whoever reads the log of a shipped package: start-up runs once or
  // twice per installation.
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
  ActionLog log(session, kCleanupExport);
  try {
    // Start-up's own description in the session names the copies it made; the staged file,
    // which any program of the user can change, only where the session holds none (clean-up
    // in another sequence or session than start-up).
    CIniFile sessionDescription;
    const bool inSession = ReadSessionDescription(session, sessionDescription) == SessionStage::kStarted;
    // An action after clean-up fails, never reading the staged file, which it may not be able
    // to delete (another program holding it open) and which anyone can write.
    Installer().SetProperty(session, kSessionDescriptionProperty, CleanedUpMark().c_str());
    if (inSession) ClearStartupState(session);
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
