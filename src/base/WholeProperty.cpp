#include "base/WholeProperty.h"

#include <vector>

#include "base/InstallerApi.h"

UINT ReadWholeProperty(MSIHANDLE session, const char* name, std::string& value) {
  value.clear();
  char first[kFirstReadSize];
  DWORD size = sizeof first;
  UINT answer = Installer().GetProperty(session, name, first, &size);
  if (answer == ERROR_SUCCESS) {
    value.assign(first, size < sizeof first ? size : sizeof first - 1);
    return answer;
  }
  if (answer != ERROR_MORE_DATA) return answer;
  // size is the length without its zero.
  std::vector<char> whole(static_cast<std::size_t>(size) + 1);
  size = static_cast<DWORD>(whole.size());
  answer = Installer().GetProperty(session, name, whole.data(), &size);
  if (answer == ERROR_SUCCESS) value.assign(whole.data(), size < whole.size() ? size : whole.size() - 1);
  return answer;
}
