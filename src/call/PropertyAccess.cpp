#include "call/PropertyAccess.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "base/ActionLog.h"
#include "base/InstallerApi.h"
#include "base/ZelkException.h"
#include "call/NumberText.h"
#include "call/WideText.h"

void ReadPropertyText(MSIHANDLE session, const char* reference, LongText& buffer) {
  ReadPropertyText(session, reference, buffer.data(), buffer.Capacity());
}

void ReadPropertyText(MSIHANDLE session, const char* reference, char* buffer, std::size_t capacity) {
  std::string name = PropertyReferenceName(reference);

  // A value of capacity characters or more does not fit with its zero: the installer
  // answers "more data" and the read fails, rather than handing on a cut value.
  DWORD count = static_cast<DWORD>(capacity);
  UINT answer = Installer().GetProperty(session, name.c_str(), buffer, &count);
  if (answer != ERROR_SUCCESS) {
    buffer[0] = '\0';
    throw CZelkException(FAIL_PROPERTY_GET, name.c_str());
  }
  buffer[capacity - 1] = '\0';
}

std::int64_t ReadPropertyNumber(MSIHANDLE session, const char* reference) {
  LongText value;
  ReadPropertyText(session, reference, value);
  return ParseNumber64(value.c_str());
}

void WritePropertyText(MSIHANDLE session, const char* name, const char* text) {
  if (Installer().SetProperty(session, name, text) != ERROR_SUCCESS) throw CZelkException(FAIL_PROPERTY_SET, name);
  ActionLog::Write("property %s = %s", name, ActionLog::Quoted(name, text).c_str());
}

void WritePropertyNumber(MSIHANDLE session, const char* name, std::int64_t value) {
  FixedText<24> text;  // "-9223372036854775808" and its zero fit
  std::snprintf(text.data(), text.Capacity(), "%" PRId64, value);
  WritePropertyText(session, name, text.c_str());
}

void ReadPropertyWideText(MSIHANDLE session, const char* reference, WideTextBuffer& buffer) {
  ReadPropertyWideText(session, reference, buffer.data(), buffer.Capacity());
}

void ReadPropertyWideText(MSIHANDLE session, const char* reference, wchar_t* buffer, std::size_t capacity) {
  std::string name = PropertyReferenceName(reference);
  DWORD count = static_cast<DWORD>(capacity);
  UINT answer = Installer().GetPropertyW(session, WideName(name.c_str()).c_str(), buffer, &count);
  if (answer != ERROR_SUCCESS) {
    buffer[0] = L'\0';
    throw CZelkException(FAIL_PROPERTY_GET, name.c_str());
  }
  buffer[capacity - 1] = L'\0';
}

void WritePropertyWideText(MSIHANDLE session, const char* name, const wchar_t* text) {
  if (Installer().SetPropertyW(session, WideName(name).c_str(), text) != ERROR_SUCCESS)
    throw CZelkException(FAIL_PROPERTY_SET, name);
  // The log takes narrow text; a null value reaches the installer as null but is logged as empty.
  ActionLog::Write("property %s = %s", name, ActionLog::Quoted(name, Utf8FromWide(text).c_str()).c_str());
}
