#pragma once
#include <windows.h>
#include <msi.h>

#include <memory>

#include "base/FixedText.h"
#include "installer/BinaryTempFile.h"

class CIniFile;

// The module file of one action, resolved from its Source and Module entries. Asks the
// installer nothing about the run mode: whether the action runs from the installation script
// is the action's log's to ask, once. Raises CZelkException (kinds 0, 8, 11, 12).
class CModuleSource {
 public:
  // An "Installed" source without a database takes the component and product code from the
  // staged description (the file at stagedPath, or the description already read).
  CModuleSource(MSIHANDLE session, const char* source, const char* module, const char* stagedPath);
  CModuleSource(MSIHANDLE session, const char* source, const char* module, const CIniFile& staged);
  virtual ~CModuleSource();
  CModuleSource(const CModuleSource&) = delete;
  CModuleSource& operator=(const CModuleSource&) = delete;

  const char* ModulePath() const { return modulePath_.c_str(); }
  // The temporary copy this source owns, or null.
  const CBinaryTempFile* TemporaryCopy() const { return copy_.get(); }
  // A copy from the package's Binary table in a temporary folder, made now or by start-up.
  bool IsTemporaryCopy() const { return temporaryCopy_; }
  // The digest of the bytes written to the copy this source made; null for any other source.
  const Sha256Digest* CopyDigest() const { return copy_ ? &copyDigest_ : nullptr; }

 private:
  void Resolve(MSIHANDLE session, const char* source, const char* module, const CIniFile* staged,
               const char* stagedPath);
  void ResolveInstalled(MSIHANDLE session, const char* fileKey, const char* module, const CIniFile& staged);

  ValueText modulePath_;
  std::unique_ptr<CBinaryTempFile> copy_;
  Sha256Digest copyDigest_{};
  bool temporaryCopy_ = false;
};
