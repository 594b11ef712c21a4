#include "base/WholeProperty.h"

#include "base/InstallerApi.h"
#include "base/WholeText.h"

UINT ReadWholeProperty(MSIHANDLE session, const char* name, std::string& value, DWORD firstReadSize) {
  return ReadWholeText<char>(
      [&](char* buffer, DWORD* size) { return Installer().GetProperty(session, name, buffer, size); }, value,
      firstReadSize);
}

UINT ReadWholeWideProperty(MSIHANDLE session, const wchar_t* name, std::wstring& value, DWORD firstReadSize) {
  return ReadWholeText<wchar_t>(
      [&](wchar_t* buffer, DWORD* size) { return Installer().GetPropertyW(session, name, buffer, size); }, value,
      firstReadSize);
}
