#pragma once
#include <windows.h>

#include "base/UniqueHandle.h"

// A handle that CloseHandle closes: a process, a thread, a pipe's end, a duplicated handle.
struct KernelHandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedKernelHandle = UniqueHandle<HANDLE, KernelHandleCloser>;
