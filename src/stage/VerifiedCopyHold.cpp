#include "stage/VerifiedCopyHold.h"

#include "base/ActionLog.h"
#include "base/Sha256.h"
#include "base/ZelkException.h"
#include "stage/FileDigest.h"

void VerifiedCopyHold::Check(const char* path, const std::string& expectedDigest, const char* maker) {
  folders_ = std::make_unique<FolderChainHold>(path);
  if (!folders_->Whole()) {
    ActionLog::Write("the module copy %s cannot be held where it is: nothing is loaded", path);
    throw CZelkException(FAIL_HANDOVER_MISMATCH, path);
  }
  // Others may read it, but neither write, delete nor rename it.
  file_ = std::make_unique<OwnedFile>(FileSystem().OpenForReading(path));
  if (!file_->IsOpen()) {
    ActionLog::Write("the module copy %s that %s made cannot be held (error %lu): nothing is loaded", path, maker,
                     static_cast<unsigned long>(FileSystem().LastError()));
    throw CZelkException(FAIL_HANDOVER_MISMATCH, path);
  }
  Sha256Digest digest{};
  std::string found = DigestOpenFile(file_->Get(), digest) ? HexOf(digest) : std::string("(none)");
  if (found == expectedDigest) {
    ActionLog::Write("module copy %s is the one that %s made", path, maker);
    return;
  }
  ActionLog::Write("the module copy %s differs from the one that %s made (digest %s, %s's %s): nothing is loaded", path,
                   maker, found.c_str(), maker, expectedDigest.c_str());
  throw CZelkException(FAIL_HANDOVER_MISMATCH, path);
}
