/* zelk_data.dll: functions that take GUIDs by address and tell why they failed through the
 * thread's last error.
 *
 *   GuidMatches(const GUID* g)         -> 1 when g is {00112233-4455-6677-8899-AABBCCDDEEFF}
 *                                         laid out as the system's GUID (Data1 0x00112233,
 *                                         Data2 0x4455, Data3 0x6677, Data4 88 99 AA .. FF),
 *                                         else 0
 *   GuidData1(const GUID* g)           -> g->Data1
 *   WriteGuid(GUID* g)                 -> *g = {01234567-89AB-CDEF-FEDC-BA9876543210}; 1
 *   NextGuid(GUID* g)                  -> adds 1 to Data1 and to Data4[7]; 1
 *   GuidOverrun(unsigned char* g)      -> writes 17 bytes from g: one past the GUID; 1
 *   FailWithError(uint32_t code)       -> SetLastError(code); returns 0
 *   SucceedWithError(uint32_t code)    -> SetLastError(code); returns 1
 *   LeaveError()                       -> returns 0 and leaves the last error as it found it
 */
#include <windows.h>
#include <stdint.h>

#define EXPORT __declspec(dllexport) uint32_t __stdcall

EXPORT GuidMatches(const GUID* g) {
  static const unsigned char kData4[8] = {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  if (g->Data1 != 0x00112233u || g->Data2 != 0x4455 || g->Data3 != 0x6677) return 0;
  for (int i = 0; i < 8; ++i)
    if (g->Data4[i] != kData4[i]) return 0;
  return 1;
}

EXPORT GuidData1(const GUID* g) { return g->Data1; }

EXPORT WriteGuid(GUID* g) {
  static const GUID kWritten = {0x01234567, 0x89AB, 0xCDEF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
  *g = kWritten;
  return 1;
}

EXPORT NextGuid(GUID* g) {
  g->Data1 += 1;
  g->Data4[7] += 1;
  return 1;
}

EXPORT GuidOverrun(unsigned char* g) {
  volatile unsigned char* to = g;
  for (int i = 0; i < 17; ++i) to[i] = 0xAB;
  return 1;
}

EXPORT FailWithError(uint32_t code) {
  SetLastError(code);
  return 0;
}

EXPORT SucceedWithError(uint32_t code) {
  SetLastError(code);
  return 1;
}

EXPORT LeaveError(void) { return 0; }
