#include "installer/BinaryTempFile.h"

#include <memory>

#include "base/ActionLog.h"
#include "base/FileSystemApi.h"
#include "base/InstallerApi.h"
#include "base/Sha256.h"
#include "base/TempFolder.h"
#include "base/ZelkException.h"
#include "ini/SystemCodePage.h"
#include "installer/CopyFileName.h"
#include "installer/LeftBehindCopies.h"
#include "installer/MsiQuery.h"
#include "installer/SessionDatabase.h"
#include "installer/StagedFile.h"

namespace {

constexpr DWORD kStreamChunk = 10240;
constexpr UINT kBinaryDataField = 2;

// Raises the Win32 error value of the last error. A failure that left no error code still
// fails the copy, with fallback as its code.
[[noreturn]] void RaiseFileError(DWORD fallback) {
  DWORD code = FileSystem().LastError();
  throw Win32ErrorValue(code ? code : fallback);
}

CLocalError LocalError(UINT number, const char* message) {
  CLocalError error{static_cast<std::int32_t>(number), LongText(message), LongText()};
  return error;
}

const char* ReasonOf(std::int32_t errorNumber) {
  switch (errorNumber) {
    case 6:
      return "passed an invalid handle.";
    case 87:
      return "passed an invalid parameter.";
    case 234:
      return "more buffer space required to hold data.";
    case 259:
      return "no more items.";
    case 1609:
      return "handle in invalid state.";
    case 1615:
      return "passed a bad SQL syntax.";
    case 1627:
      return "function failed.";
    default:
      return "unknown error.";
  }
}

// Installer failures of a copy are information for the log: the installation decides
// what a failed copy means, so they never end it from here.
void LogLocalError(const CLocalError& error, const char* rowName) {
  const char* message = error.message.Empty() ? "Failed to read from the binary table:" : error.message.c_str();
  if (!error.fullText.Empty())
    ActionLog::Write("%s", error.fullText.c_str());
  else
    ActionLog::Write("%s %s (error %d) Reason: %s", message, rowName, static_cast<int>(error.errorNumber),
                     ReasonOf(error.errorNumber));
}

}  // namespace

std::int32_t Win32ErrorValue(DWORD code) {
  if (code == 0) return 0;
  return static_cast<std::int32_t>((code & 0xFFFFu) | 0x80070000u);
}

UINT ExtractBinaryToFile(MSIHANDLE database, const char* path, const char* rowName, bool* fileCreated,
                         Sha256Digest* contentDigest, FileIdentity* fileIdentity) {
  if (fileCreated) *fileCreated = false;
  try {
    std::unique_ptr<Sha256> digest(contentDigest ? new Sha256 : nullptr);
    CMsiQuery query;
    OwnedMsiHandle row;
    UINT answer = query.QueryRow(database, row, kQueryBinaryRow, rowName);
    if (answer != ERROR_SUCCESS) throw LocalError(answer, "Failed to extract from the binary table:");

    // The names of copies can be foreseen: a file planted under one beforehand (with its
    // owner and rights, or as a link) must not be reused. What stands there goes; the copy
    // is a new file, and if none can be made, the copy fails.
    FileSystem().RemoveFile(path);
    OwnedFile file(FileSystem().CreateFresh(path));
    if (!file.IsOpen()) RaiseFileError(ERROR_FILE_EXISTS);
    if (fileCreated) *fileCreated = true;

    std::unique_ptr<char[]> buffer(new char[kStreamChunk]);
    for (;;) {
      DWORD count = kStreamChunk;
      answer = Installer().RecordReadStream(row.Get(), kBinaryDataField, buffer.get(), &count);
      if (answer != ERROR_SUCCESS) throw LocalError(answer, "");
      if (count == 0) break;
      DWORD written = 0;
      if (!FileSystem().WriteBytes(file.Get(), buffer.get(), count, &written) || written != count)
        RaiseFileError(ERROR_WRITE_FAULT);
      if (digest) digest->Add(buffer.get(), count);
    }
    if (digest && !digest->Finish(*contentDigest))
      throw LocalError(ERROR_FUNCTION_FAILED, "Failed to take the digest of");
    if (fileIdentity && !FileSystem().IdentityOf(file.Get(), fileIdentity)) RaiseFileError(ERROR_FUNCTION_FAILED);
    return ERROR_SUCCESS;
  } catch (const CLocalError& error) {
    LogLocalError(error, rowName);
    return static_cast<UINT>(error.errorNumber);
  }
}

UINT ReadBinaryRow(MSIHANDLE database, const char* rowName, std::string& bytes) {
  bytes.clear();
  CMsiQuery query;
  OwnedMsiHandle row;
  UINT answer = query.QueryRow(database, row, kQueryBinaryRow, rowName);
  if (answer != ERROR_SUCCESS) return answer;
  char buffer[kStreamChunk];
  for (;;) {
    DWORD count = kStreamChunk;
    answer = Installer().RecordReadStream(row.Get(), kBinaryDataField, buffer, &count);
    if (answer != ERROR_SUCCESS) return answer;
    if (count == 0) return ERROR_SUCCESS;
    if (bytes.size() + count > kLargestRowInMemory) return ERROR_NOT_ENOUGH_MEMORY;
    bytes.append(buffer, count);
  }
}

bool MakeTempFileName(ValueText& path) {
  ValueText folder;
  if (!ReadTempFolder(folder)) return false;
  // The system writes at most MAX_PATH characters, which the buffer holds.
  ValueText unique;
  if (!FileSystem().CreateUniqueFile(folder.c_str(), "_vn", unique.data())) return false;
  unique.Terminate();
  path.Assign(unique.c_str());
  return true;
}

CBinaryTempFile::CBinaryTempFile(MSIHANDLE session, const char* rowName, const char* fileName, bool deleteOnDestroy,
                                 const BinaryCopyOptions& options) {
  SessionDatabase database(session);

  ValueText copyName;
  bool named = fileName && *fileName && CopyFileNameOf(SystemCodePage(), fileName, copyName);
  bool placed = named ? MakeTempPath(copyName.c_str(), path_) : MakeTempFileName(path_);
  if (!placed) throw CZelkException(FAIL_BINARY_EXTRACT, rowName);
  // A unique name is a file of its own from the start; a given name only once the copy
  // has replaced whatever stood there, so a failed copy never removes an older file.
  bool ownsFile = !named;

  UINT answer = ERROR_FUNCTION_FAILED;
  bool created = false;
  try {
    answer = ExtractBinaryToFile(database.Get(), path_.c_str(), rowName, &created, options.contentDigest,
                                 deleteOnDestroy ? &identity_ : nullptr);
  } catch (std::int32_t win32Error) {
    ActionLog::Write("Binary row %s cannot be written to %s (error 0x%08X)", rowName, path_.c_str(),
                     static_cast<unsigned>(win32Error));
    answer = ERROR_FUNCTION_FAILED;
  } catch (...) {
    // A Win32 error value, or anything else the copy raised.
    answer = ERROR_FUNCTION_FAILED;
  }
  if (answer != ERROR_SUCCESS) {
    if (ownsFile || created) FileSystem().RemoveFile(path_.c_str());
    throw CZelkException(FAIL_BINARY_EXTRACT, rowName);
  }
  deleteOnDestroy_ = deleteOnDestroy;
  ActionLog::Write("copied Binary row %s to %s", rowName, path_.c_str());
}

CBinaryTempFile::~CBinaryTempFile() {
  if (!deleteOnDestroy_) return;
  if (FileSystem().RemoveFile(path_.c_str())) {
    ActionLog::Write("deleted temporary copy %s", path_.c_str());
    return;
  }
  // Still in use, as the file of a module that stays loaded after a failed call is: it is
  // left for clean-up or the next start-up to delete.
  DWORD error = FileSystem().LastError();
  bool listed = RememberLeftBehindCopy(path_.c_str(), identity_);
  ActionLog::Write("could not delete temporary copy %s (error %u): %s", path_.c_str(), static_cast<unsigned>(error),
                   listed ? "left for clean-up or the next start-up to delete" : "it stays behind");
}
