#pragma once
#include <windows.h>
#include <msi.h>

#include <memory>

#include "base/FileSystemApi.h"
#include "stage/FolderChainHold.h"
#include "stage/HandoverRecord.h"

class CIniFile;

// The check of one action against the hand-over record that start-up left it in
// CustomActionData. Without a record there is nothing to check, and nothing is done. With
// one, the staged file is the one it names, and the action trusts neither the file nor the
// module copy until their digests match; both are held open against writers and deleters
// until this object goes, and so is every folder on the module copy's path (renaming one
// would let the loader find another file under the checked name), so what was checked is
// what is read and loaded. A mismatch raises FAIL_HANDOVER_MISMATCH naming the item, after
// a log line saying what differed.
class HandoverCheck {
 public:
  explicit HandoverCheck(MSIHANDLE session);
  HandoverCheck(const HandoverCheck&) = delete;
  HandoverCheck& operator=(const HandoverCheck&) = delete;

  bool Present() const { return present_; }
  const char* StagedPath() const { return record_.stagedPath.c_str(); }

  // Holds the staged file; before it is loaded.
  void HoldStagedFile();
  // The section's entries in the loaded staged file.
  void CheckSection(const CIniFile& staged, const char* section);
  // The module file that the action is about to load; held until this object goes.
  void CheckModule(const char* modulePath);

 private:
  bool present_ = false;
  HandoverRecord record_;
  std::unique_ptr<OwnedFile> stagedHold_;
  std::unique_ptr<FolderChainHold> moduleFolders_;
  std::unique_ptr<OwnedFile> moduleHold_;
};
