#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The first read's buffer of a whole text, on the stack.
constexpr DWORD kFirstReadSize = 1024;

// The whole text that an installer call fills into a caller's buffer, answering
// ERROR_MORE_DATA with the length it needs (a property, a record's field, a formatted record):
// read into firstReadSize units first, so that the usual text costs one call and only a longer
// one a second. read(buffer, &size) is that call, narrow or wide; the answer is its own, and
// value is empty when it fails.
template <class Char, class Read>
UINT ReadWholeText(Read read, std::basic_string<Char>& value, DWORD firstReadSize = kFirstReadSize) {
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
