#include "installer/FormattedText.h"

#include "base/InstallerApi.h"
#include "base/WholeText.h"

UINT FormatText(MSIHANDLE session, const std::string& text, std::string& formatted) {
  formatted.clear();
  // Field 0 is the template that the installer formats.
  OwnedMsiHandle record(Installer().CreateRecord(0));
  if (!record.Get()) return ERROR_FUNCTION_FAILED;
  UINT answer = Installer().RecordSetString(record.Get(), 0, text.c_str());
  if (answer != ERROR_SUCCESS) return answer;
  return ReadWholeText<char>(
      [&](char* buffer, DWORD* size) { return Installer().FormatRecord(session, record.Get(), buffer, size); },
      formatted);
}
