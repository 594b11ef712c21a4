#pragma once
#include <windows.h>
#include <msi.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/FileSystemApi.h"
#include "base/FixedText.h"
#include "base/Sha256.h"

// An installer failure inside the Binary copy; caught by the copy itself.
struct CLocalError {
  std::int32_t errorNumber;
  LongText message;
  LongText fullText;  // left empty: the message and reason make the text
};

// The value raised for a failed file operation: (code & 0xFFFF) | 0x80070000, as the
// system builds an HRESULT from a Win32 error code; 0 for 0.
std::int32_t Win32ErrorValue(DWORD code);

// Copies the stream of Binary row rowName into the file at path. Answers 0, or the
// installer's error number when the row cannot be queried or its stream read. Raises a
// Win32 error value (std::int32_t, 0x8007xxxx) when the file cannot be created or written.
// The copy is always a new file: whatever stands at path is removed first, and the copy
// fails when no new file can be made there. fileCreated, when given, tells whether the file
// at path was created, so that a caller can remove what a failed copy left; contentDigest,
// when given, receives the digest of the bytes written; fileIdentity, when given, the
// identity of the file written, taken from the handle that wrote it.
UINT ExtractBinaryToFile(MSIHANDLE database, const char* path, const char* rowName, bool* fileCreated = nullptr,
                         Sha256Digest* contentDigest = nullptr, FileIdentity* fileIdentity = nullptr);

// The bytes of Binary row rowName, read into memory: what start-up takes its word from, since
// a file it wrote in the temporary folder may be changed by another process of the user
// before it reads it. Answers 0, or the installer's error number (ERROR_NOT_ENOUGH_MEMORY past
// kLargestRowInMemory bytes, which no description or settings file comes near).
constexpr std::size_t kLargestRowInMemory = 16 * 1024 * 1024;
UINT ReadBinaryRow(MSIHANDLE database, const char* rowName, std::string& bytes);

// A new, empty file with a unique "_vn" name in the temporary folder.
bool MakeTempFileName(ValueText& path);

// A copy of a Binary-table row in the temporary folder: under fileName when one is given
// (only its last path component counts), else under a unique name. Raises
// FAIL_BINARY_EXTRACT with the row name when the copy cannot be made; a failed copy leaves
// no file of its own behind. With deleteOnDestroy the file goes when the object does.
struct BinaryCopyOptions {
  Sha256Digest* contentDigest = nullptr;  // receives the digest of what was written
};

class CBinaryTempFile {
 public:
  CBinaryTempFile(MSIHANDLE session, const char* rowName, const char* fileName, bool deleteOnDestroy,
                  const BinaryCopyOptions& options = BinaryCopyOptions());
  virtual ~CBinaryTempFile();
  CBinaryTempFile(const CBinaryTempFile&) = delete;
  CBinaryTempFile& operator=(const CBinaryTempFile&) = delete;

  const char* Path() const { return path_.c_str(); }

 private:
  ValueText path_;
  bool deleteOnDestroy_ = false;
  // The copy as it was made, so that a copy left behind is listed as that file and no other.
  FileIdentity identity_;
};
