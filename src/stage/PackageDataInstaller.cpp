#include "stage/PackageDataInstaller.h"

#include <cstring>
#include <cwchar>

#include "ini/WideTextConversion.h"

namespace {

constexpr const char* kScriptData = "CustomActionData";
constexpr const wchar_t* kWideScriptData = L"CustomActionData";

// As the installer answers a read: the value cut to the buffer with its zero, and
// ERROR_MORE_DATA with the length it needs when it does not fit.
template <class Char>
UINT Deliver(const std::basic_string<Char>& value, Char* buffer, DWORD* size) {
  if (!size) return ERROR_INVALID_PARAMETER;
  const DWORD length = static_cast<DWORD>(value.size());
  if (buffer && *size > 0) {
    const DWORD copied = length < *size ? length : *size - 1;
    std::memcpy(buffer, value.data(), copied * sizeof(Char));
    buffer[copied] = Char();
  }
  const bool fits = buffer && length < *size;
  *size = length;
  return fits ? ERROR_SUCCESS : ERROR_MORE_DATA;
}

}  // namespace

PackageDataInstaller::PackageDataInstaller(std::string data)
    : data_(std::move(data)), wideData_(Utf16FromAnsi(data_, 0)), next_(Installer()), override_(*this) {}

UINT PackageDataInstaller::GetProperty(MSIHANDLE session, const char* name, char* buffer, DWORD* size) {
  if (name && std::strcmp(name, kScriptData) == 0) return Deliver(data_, buffer, size);
  return next_.GetProperty(session, name, buffer, size);
}

UINT PackageDataInstaller::GetPropertyW(MSIHANDLE session, const wchar_t* name, wchar_t* buffer, DWORD* size) {
  if (name && std::wcscmp(name, kWideScriptData) == 0) {
    std::wstring wide(wideData_.begin(), wideData_.end());
    return Deliver(wide, buffer, size);
  }
  return next_.GetPropertyW(session, name, buffer, size);
}
