#include "installer/ModuleSource.h"

#include "base/InstallerApi.h"
#include "base/ZelkException.h"
#include "ini/IniFile.h"
#include "installer/DescriptionKeys.h"
#include "installer/MsiQuery.h"
#include "installer/SourceEntry.h"

namespace {

// Field 1 of a fetched row; a longer text is cut to the buffer.
ValueText FirstField(const OwnedMsiHandle& record) {
  ValueText text;
  DWORD size = static_cast<DWORD>(text.Capacity());
  Installer().RecordGetString(record.Get(), 1, text.data(), &size);
  text.Terminate();
  return text;
}

}  // namespace

CModuleSource::CModuleSource(MSIHANDLE session, const char* source, const char* module, const char* stagedPath) {
  Resolve(session, source, module, nullptr, stagedPath);
}

CModuleSource::CModuleSource(MSIHANDLE session, const char* source, const char* module, const CIniFile& staged) {
  Resolve(session, source, module, &staged, nullptr);
}

void CModuleSource::Resolve(MSIHANDLE session, const char* source, const char* module, const CIniFile* staged,
                            const char* stagedPath) {
  SourceEntry entry = SplitSourceEntry(source);
  if (entry.kind == kSourceLocal) {
    modulePath_.Assign(module);
  } else if (entry.kind == kSourceBinaryDeferred) {
    modulePath_.Assign(entry.value.c_str());
    temporaryCopy_ = true;
  } else if (entry.kind == kSourceBinary) {
    BinaryCopyOptions options;
    options.contentDigest = &copyDigest_;
    copy_.reset(new CBinaryTempFile(session, entry.value.c_str(), nullptr, true, options));
    modulePath_.Assign(copy_->Path());
    temporaryCopy_ = true;
  } else if (entry.kind == kSourceInstalled) {
    if (staged) {
      ResolveInstalled(session, entry.value.c_str(), module, *staged);
    } else {
      CIniFile file;
      file.Load(stagedPath);
      ResolveInstalled(session, entry.value.c_str(), module, file);
    }
  } else {
    throw CZelkException(FAIL_UNKNOWN_SOURCE, entry.kind.c_str());
  }
}

CModuleSource::~CModuleSource() = default;

void CModuleSource::ResolveInstalled(MSIHANDLE session, const char* fileKey, const char* module,
                                     const CIniFile& staged) {
  // Released in reverse order on every path: record, view, database.
  OwnedMsiHandle database(Installer().GetActiveDatabase(session));
  CMsiQuery query;
  OwnedMsiHandle record;

  if (query.QueryRow(database.Get(), record, kQueryFileComponent, fileKey) == ERROR_SUCCESS) {
    ValueText component = FirstField(record);
    if (query.QueryRow(database.Get(), record, kQueryComponentDirectory, component.c_str()) != ERROR_SUCCESS)
      throw CZelkException(FAIL_FILE_KEY_LOCATION, fileKey);
    ValueText directory = FirstField(record);

    ValueText folder;
    DWORD size = static_cast<DWORD>(folder.Capacity());
    if (Installer().GetTargetPath(session, directory.c_str(), folder.data(), &size) != ERROR_SUCCESS)
      throw CZelkException(FAIL_INVALID_FILE_KEY, fileKey);
    folder.Terminate();
    // The file's folder and name must fit whole: a cut path would name another file.
    bool fits = true;
    if (folder.Empty() || folder.c_str()[folder.Length() - 1] != '\\') fits = folder.Append("\\");
    fits = fits && folder.Append(module);
    if (!fits) throw CZelkException(FAIL_FILE_KEY_LOCATION, fileKey);
    modulePath_.Assign(folder.c_str());
    return;
  }

  // No database (a deferred action) or a key it does not know: start-up recorded the
  // component of every installed module in the staged file.
  ValueText componentId = staged.Entry(kSectionFileComponent, fileKey);
  if (componentId.Empty()) throw CZelkException(FAIL_INVALID_FILE_KEY, fileKey);
  ValueText productCode = staged.Entry(kSectionProductCode, kKeyProductCode);

  ValueText keyPath;
  DWORD size = static_cast<DWORD>(keyPath.Capacity());
  if (Installer().GetComponentPath(productCode.c_str(), componentId.c_str(), keyPath.data(), &size) !=
      INSTALLSTATE_LOCAL)
    throw CZelkException(FAIL_UNKNOWN_SOURCE, fileKey);
  keyPath.Terminate();
  modulePath_.Assign(keyPath.c_str());
}
