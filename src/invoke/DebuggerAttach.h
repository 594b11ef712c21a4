#pragma once
#include <windows.h>

// How long the offer waits for a started debugger: until it is idle for input, at most
// idleWaitMs, then rounds of one test for an attached debugger and one pause. The product
// waits 60 s, then 100 x 200 ms. A minute lets a large debugger start cold on a slow machine
// while the developer watches; one that is still busy after it (hung, or stopped at a
// window nobody sees) would otherwise hold the installation for ever.
struct AttachWait {
  int rounds = 100;
  DWORD pauseMs = 200;
  DWORD idleWaitMs = 60000;
};

// Asks the developer whether to debug the call of functionName in modulePath and, on Yes,
// makes sure that a debugger is attached, starting the system's just-in-time debugger when
// none is. Answers whether to break right before the call. Anything that goes wrong while
// it talks to the system clears the answer and says so in a message box.
bool AttachDebugger(const char* modulePath, const char* functionName, const AttachWait& wait);
