#include "installer/StagedFile.h"

#include <cstdio>

#include "base/InstallerApi.h"
#include "base/TempFolder.h"

void ReadProductCode(MSIHANDLE session, ValueText& productCode) {
  // An unreadable product code reads as empty.
  productCode.Clear();
  DWORD size = static_cast<DWORD>(productCode.Capacity());
  Installer().GetProperty(session, "ProductCode", productCode.data(), &size);
  productCode.Terminate();
}

void StagedFileNameOf(const char* productCode, ValueText& name) {
  std::snprintf(name.data(), name.Capacity(), "DLL_%s.ini", productCode);
}

void GetStagedFileName(MSIHANDLE session, ValueText& name) {
  ValueText productCode;
  ReadProductCode(session, productCode);
  StagedFileNameOf(productCode.c_str(), name);
}

bool MakeTempPath(const char* name, ValueText& path) {
  ValueText folder;
  if (!ReadTempFolder(folder)) return false;
  if (folder.Length() > 0 && folder.c_str()[folder.Length() - 1] == '\\') folder.data()[folder.Length() - 1] = '\0';

  ValueText joined;
  int written = std::snprintf(joined.data(), joined.Capacity(), "%s\\%s", folder.c_str(), name ? name : "");
  // A path cut to fit would name another file: refuse it.
  if (written < 0 || static_cast<std::size_t>(written) >= joined.Capacity()) return false;
  path.Assign(joined.c_str());
  return true;
}
