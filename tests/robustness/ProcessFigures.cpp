#include "ProcessFigures.h"

#include <msi.h>
#include <msiquery.h>

#include <cstdint>
#include <cstdio>

#include "support/TestFiles.h"

namespace {

// Every kernel handle of the process, found by asking for each possible handle value.
DWORD ProbeHandles() {
  DWORD count = 0;
  for (std::uintptr_t value = 4; value < (1u << 16); value += 4) {
    DWORD flags = 0;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
  }
  return count;
}

void WalkHeaps(SIZE_T& busyBytes, SIZE_T& busyBlocks) {
  busyBytes = busyBlocks = 0;
  HANDLE heaps[256];
  DWORD count = GetProcessHeaps(256, heaps);
  for (DWORD i = 0; i < count && i < 256; ++i) {
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(heaps[i], &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
        busyBytes += entry.cbData;
        ++busyBlocks;
      }
    }
    HeapUnlock(heaps[i]);
  }
}

}  // namespace

Figures Measure() {
  Figures f;
  f.handleProbe = ProbeHandles();
  MSIHANDLE probe = MsiCreateRecord(1);
  f.nextMsiHandle = probe;
  MsiCloseHandle(probe);
  WalkHeaps(f.heapBusyBytes, f.heapBusyBlocks);
  f.tempFiles = ListFiles(TempFolder()).size();
  return f;
}

void Print(const char* when, const Figures& f, double seconds) {
  std::printf("%-22s handles %5lu  next MSI handle %4lu  heap %9lu bytes in %6lu blocks  temp files %zu  %6.1f s\n",
              when, static_cast<unsigned long>(f.handleProbe), f.nextMsiHandle,
              static_cast<unsigned long>(f.heapBusyBytes), static_cast<unsigned long>(f.heapBusyBlocks), f.tempFiles,
              seconds);
  std::fflush(stdout);
}
