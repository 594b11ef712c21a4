#include "base/TempFolder.h"

#include "base/FileSystemApi.h"

bool ReadTempFolder(ValueText& folder) {
  DWORD length = FileSystem().GetTempFolder(static_cast<DWORD>(folder.Capacity()), folder.data());
  // A folder that does not fit the buffer comes back as the size it would need.
  if (length == 0 || length >= folder.Capacity()) {
    folder.Clear();
    return false;
  }
  folder.Terminate();
  return true;
}
