#include "support/StagedFileFixture.h"

#include <msiquery.h>

#include "support/TestFiles.h"

std::string ReadProfileEntry(const std::string& path, const char* section, const char* key) {
  char value[1024] = "";
  GetPrivateProfileStringA(section, key, "", value, sizeof value, path.c_str());
  return value;
}

std::string StagedFileFixture::PathFor(MSIHANDLE session) {
  char productCode[260] = "";
  DWORD size = sizeof productCode;
  MsiGetPropertyA(session, "ProductCode", productCode, &size);
  return TempFolder() + "DLL_" + productCode + ".ini";
}

StagedFileFixture::StagedFileFixture(MSIHANDLE session, const std::string& content) : path_(PathFor(session)) {
  WriteFileBytes(path_, content);
}

StagedFileFixture::~StagedFileFixture() { DeleteFileA(path_.c_str()); }
