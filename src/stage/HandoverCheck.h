#pragma once
#include <windows.h>
#include <msi.h>

#include <string>

#include "ini/IniFile.h"
#include "stage/HandoverRecord.h"
#include "stage/VerifiedCopyHold.h"

// The hand-over of an action of the installation script (deferred, rollback or commit). Such
// an action runs with rights its user may lack and reads nothing of the temporary folder,
// which any process of the user can change: its description comes in the record that
// start-up left it in CustomActionData, and the module copy that start-up made is loaded only
// once its digest, taken through a handle that keeps writers out, is the record's, with every
// folder on its path held against renaming until this object goes. A missing, malformed or
// foreign record, a copy that differs, or a file or folder that cannot be held fails the
// action with FAIL_HANDOVER_MISMATCH, after a log line that says why; nothing is loaded then.
// An immediate action has no record: nothing is done for it.
class HandoverCheck {
 public:
  // inScript: whether the export runs from the installation script (the action's log knows).
  HandoverCheck(MSIHANDLE session, bool inScript);
  HandoverCheck(const HandoverCheck&) = delete;
  HandoverCheck& operator=(const HandoverCheck&) = delete;

  bool InScript() const { return inScript_; }
  // The action's description from the record; empty for an immediate action.
  const CIniFile& Description() const { return description_; }
  // The value the package gave the action's property, which the action sees as CustomActionData.
  bool HasPackageData() const { return record_.hasPackageData; }
  const std::string& PackageData() const { return record_.packageData; }

  // The module file that the action is about to load; held until this object goes. A copy
  // made ahead (a BinaryDefered source) is loaded only with the record's digest: one that
  // start-up could not vouch for fails the action.
  void CheckModule(const char* modulePath, bool madeAhead);

 private:
  bool inScript_ = false;
  HandoverRecord record_;
  CIniFile description_;
  VerifiedCopyHold moduleHold_;
};
