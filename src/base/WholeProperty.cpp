#include "base/WholeProperty.h"

#include <vector>

#include "base/InstallerApi.h"

UINT ReadWholeProperty(MSIHANDLE session, const char* name, std::string& value, DWORD firstReadSize) {
  value.clear();
  // The usual read needs no allocation of its own.
  char onStack[kFirstReadSize];
  std::vector<char> onHeap;
  char* first = onStack;
  if (firstReadSize > kFirstReadSize) {
    onHeap.resize(firstReadSize);
    first = onHeap.data();
  }
  DWORD size = firstReadSize;
  UINT answer = Installer().GetProperty(session, name, first, &size);
  if (answer == ERROR_SUCCESS) {
    value.assign(first, size < firstReadSize ? size : firstReadSize - 1);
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
