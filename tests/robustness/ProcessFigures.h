#pragma once
#include <windows.h>

#include <cstddef>

// What a process holds, counted by what answers under Wine as well as on Windows: Wine's
// GetProcessHandleCount and PrivateUsage answer 0, while GetHandleInformation and HeapWalk
// see what there is.
struct Figures {
  DWORD handleProbe = 0;            // handle values that GetHandleInformation accepts
  unsigned long nextMsiHandle = 0;  // the installer hands out the lowest free handle
  SIZE_T heapBusyBytes = 0;         // HeapWalk over every heap of the process: busy blocks
  SIZE_T heapBusyBlocks = 0;
  std::size_t tempFiles = 0;  // files in the temporary folder
};

Figures Measure();
void Print(const char* when, const Figures& f, double seconds);
