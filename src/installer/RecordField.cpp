#include "installer/RecordField.h"

#include "base/InstallerApi.h"
#include "base/WholeText.h"

std::string RecordFieldText(MSIHANDLE record, UINT field) {
  std::string text;
  ReadWholeText<char>(
      [&](char* buffer, DWORD* size) { return Installer().RecordGetString(record, field, buffer, size); }, text);
  return text;
}
