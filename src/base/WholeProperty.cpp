#include "base/WholeProperty.h"

#include <vector>

#include "base/InstallerApi.h"

namespace {

// read(buffer, &size) is the installer's property read of one form, narrow or wide.
template <class Char, class Read>
UINT ReadWhole(Read read, std::basic_string<Char>& value, DWORD firstReadSize) {
  value.clear();
  // The usual read needs no allocation of its own.
  Char onStack[kFirstReadSize];
  std::vector<Char> onHeap;
  Char* first = onStack;
  if (firstReadSize > kFirstReadSize) {
    onHeap.resize(firstReadSize);
    first = onHeap.data();
  }
  DWORD size = firstReadSize;
  UINT answer = read(first, &size);
  if (answer == ERROR_SUCCESS) {
    value.assign(first, size < firstReadSize ? size : firstReadSize - 1);
    return answer;
  }
  if (answer != ERROR_MORE_DATA) return answer;
  // size is the length without its zero.
  std::vector<Char> whole(static_cast<std::size_t>(size) + 1);
  size = static_cast<DWORD>(whole.size());
  answer = read(whole.data(), &size);
  if (answer == ERROR_SUCCESS) value.assign(whole.data(), size < whole.size() ? size : whole.size() - 1);
  return answer;
}

}  // namespace

UINT ReadWholeProperty(MSIHANDLE session, const char* name, std::string& value, DWORD firstReadSize) {
  return ReadWhole<char>(
      [&](char* buffer, DWORD* size) { return Installer().GetProperty(session, name, buffer, size); }, value,
      firstReadSize);
}

UINT ReadWholeWideProperty(MSIHANDLE session, const wchar_t* name, std::wstring& value, DWORD firstReadSize) {
  return ReadWhole<wchar_t>(
      [&](wchar_t* buffer, DWORD* size) { return Installer().GetPropertyW(session, name, buffer, size); }, value,
      firstReadSize);
}
