#include "stage/ActionDescription.h"

#include <cstdio>

#include "base/ActionLog.h"
#include "base/FixedText.h"
#include "base/ZelkException.h"
#include "installer/StagedFile.h"
#include "stage/HandoverCheck.h"
#include "stage/SessionDescription.h"

namespace {

// Every entry of a missing section reads as empty, and the action then fails on the first
// one it needs (its source): the log says first what is missing, and where it was looked for.
void LogMissingSection(MSIHANDLE session, const char* section, bool inScript, ValueText& stagedPath) {
  if (inScript) {
    ActionLog::Write("no section [%s] in the description of the hand-over record", section);
    return;
  }
  if (stagedPath.Empty()) {
    ValueText stagedName;
    GetStagedFileName(session, stagedName);
    MakeTempPath(stagedName.c_str(), stagedPath);
  }
  ActionLog::Write("no section [%s] in %s", section, stagedPath.c_str());
}

}  // namespace

bool HasActionSection(const CIniFile& description, const char* section) {
  char names[2];
  return description.GetString(section, nullptr, "", names, sizeof names);
}

ActionDescription::ActionDescription(MSIHANDLE session, const HandoverCheck& handover, const SessionCopy& kept,
                                     const char* section)
    : ini_(handover.InScript() ? handover.Description()
           : kept.Present()    ? kept.Ini()
                               : read_),
      fromStartup_(handover.InScript() || kept.Present()) {
  ValueText stagedPath;
  if (!handover.InScript() && kept.Stage() == SessionStage::kCleanedUp) {
    // What clean-up could not delete is anyone's to rewrite: the action reads nothing.
    ActionLog::Write(
        "ZelkCleanup has run in this session: start-up's description and copies are gone, and the "
        "staged file is not read; sequence %s before ZelkCleanup",
        section);
    ValueText item;
    std::snprintf(item.data(), item.Capacity(), "ZelkCleanup has run: sequence %s before ZelkCleanup", section);
    throw CZelkException(FAIL_AFTER_CLEANUP, item.c_str());
  }
  if (!handover.InScript() && kept.Present()) {
    // Start-up ran in this session and kept the description where no other program can
    // change it.
    ActionLog::Write("section %s of start-up's description in the session", section);
  } else if (!handover.InScript()) {
    ValueText stagedName;
    GetStagedFileName(session, stagedName);
    // A path that cannot be composed stays empty: every entry then reads as empty.
    MakeTempPath(stagedName.c_str(), stagedPath);
    bool loaded = read_.Load(stagedPath.c_str());
    ActionLog::Write("section %s of %s%s", section, stagedPath.c_str(),
                     loaded ? "" : " (the file cannot be read: every entry is empty)");
  }
  if (!HasActionSection(ini_, section)) LogMissingSection(session, section, handover.InScript(), stagedPath);
}
