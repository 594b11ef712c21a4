#include "stage/FileDigest.h"

#include <memory>

#include "base/FileSystemApi.h"

namespace {

constexpr DWORD kFileChunk = 64 * 1024;

}  // namespace

bool DigestOpenFile(HANDLE file, Sha256Digest& digest) {
  Sha256 hash;
  std::unique_ptr<char[]> buffer(new char[kFileChunk]);
  for (;;) {
    DWORD read = 0;
    if (!FileSystem().ReadBytes(file, buffer.get(), kFileChunk, &read)) return false;
    if (read == 0) break;
    hash.Add(buffer.get(), read);
  }
  return hash.Finish(digest);
}
