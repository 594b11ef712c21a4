#include "installer/BinaryTempFile.h"

#include <memory>

#include "front/FileSystemApi.h"
#include "front/StagedFile.h"
#include "front/ZelkException.h"
#include "installer/CopyFileName.h"
#include "installer/InstallerApi.h"
#include "installer/MsiQuery.h"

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

}  // namespace

std::int32_t Win32ErrorValue(DWORD code) {
  if (code == 0) return 0;
  return static_cast<std::int32_t>((code & 0xFFFFu) | 0x80070000u);
}

UINT ExtractBinaryToFile(MSIHANDLE database, const char* path, const char* rowName,
                         bool* fileCreated) {
  if (fileCreated) *fileCreated = false;
  try {
    CMsiQuery query;
    OwnedMsiHandle row;
    UINT answer = query.QueryRow(database, row, kQueryBinaryRow, rowName);
    if (answer != ERROR_SUCCESS) throw LocalError(answer, "Failed to extract from the binary table:");

    OwnedFile file(FileSystem().CreateForWriting(path));
    if (!file.IsOpen()) RaiseFileError(ERROR_OPEN_FAILED);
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
    }
    return ERROR_SUCCESS;
  } catch (const CLocalError& error) {
    return static_cast<UINT>(error.errorNumber);
  }
}

bool MakeTempFileName(ValueText& path) {
  ValueText folder;
  DWORD length = FileSystem().GetTempFolder(static_cast<DWORD>(folder.Capacity()), folder.data());
  if (length == 0 || length >= folder.Capacity()) return false;
  folder.Terminate();
  // The system writes at most MAX_PATH characters, which the buffer holds.
  ValueText unique;
  if (!FileSystem().CreateUniqueFile(folder.c_str(), "_vn", unique.data())) return false;
  unique.Terminate();
  path.Assign(unique.c_str());
  return true;
}

CBinaryTempFile::CBinaryTempFile(MSIHANDLE session, const char* rowName, const char* fileName,
                                 bool deleteOnDestroy) {
  OwnedMsiHandle database(Installer().GetActiveDatabase(session));

  ValueText copyName;
  bool named = fileName && *fileName && CopyFileNameOf(fileName, copyName);
  bool placed = named ? MakeTempPath(copyName.c_str(), path_) : MakeTempFileName(path_);
  if (!placed) throw CZelkException(FAIL_BINARY_EXTRACT, rowName);
  // A unique name is a file of its own from the start; a given name only once the copy
  // has replaced whatever stood there, so a failed copy never removes an older file.
  bool ownsFile = !named;

  UINT answer = ERROR_FUNCTION_FAILED;
  bool created = false;
  try {
    answer = ExtractBinaryToFile(database.Get(), path_.c_str(), rowName, &created);
  } catch (...) {
    // A Win32 error value, or anything else the copy raised.
    answer = ERROR_FUNCTION_FAILED;
  }
  if (answer != ERROR_SUCCESS) {
    if (ownsFile || created) FileSystem().RemoveFile(path_.c_str());
    throw CZelkException(FAIL_BINARY_EXTRACT, rowName);
  }
  deleteOnDestroy_ = deleteOnDestroy;
}

CBinaryTempFile::~CBinaryTempFile() {
  if (deleteOnDestroy_) FileSystem().RemoveFile(path_.c_str());
}
