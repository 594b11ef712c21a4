/* zelk_failing.dll: functions whose calls fail in the ways an action's log explains.
 * Exported under the names of Failing.def.
 *
 *   CdeclThree(a, b, c)   cdecl: leaves its three parameters to the caller; returns a + b + c
 *   TakesFour(a, b, c, d) stdcall of four parameters; returns their sum
 *   ReadAt(address)       reads the word at address
 *   WriteAt(address)      writes 1 to the word at address
 *   Divide(a, b)          a / b as unsigned integers
 *   Recurse(depth)        calls itself without end: a stack overflow
 *   Breakpoint()          executes int3
 *   AddTwo(a, b)          a + b; exported only as "_AddTwo@8" and "addtwo", never "AddTwo"
 *   EndProcess(code)      ends the process at once with exit code code: no clean-up, no
 *                         flushing of anyone's buffers
 */
#include <windows.h>
#include <stdint.h>

uint32_t __cdecl CdeclThree(uint32_t a, uint32_t b, uint32_t c) { return a + b + c; }
uint32_t __stdcall TakesFour(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a + b + c + d; }
uint32_t __stdcall ReadAt(uint32_t address) { return *(volatile uint32_t*)(uintptr_t)address; }
uint32_t __stdcall WriteAt(uint32_t address) {
  *(volatile uint32_t*)(uintptr_t)address = 1;
  return 1;
}
uint32_t __stdcall Divide(uint32_t a, uint32_t b) { return a / b; }

uint32_t __stdcall Recurse(uint32_t depth) {
  volatile char frame[4096];
  frame[0] = (char)depth;
  return Recurse(depth + 1) + frame[0];
}

uint32_t __stdcall Breakpoint(void) {
  __asm__ __volatile__("int3");
  return 1;
}

uint32_t __stdcall AddTwo(uint32_t a, uint32_t b) { return a + b; }

uint32_t __stdcall EndProcess(uint32_t code) {
  TerminateProcess(GetCurrentProcess(), code);
  return 0;
}
