/* zelk_x86_64.dll: a module built for x86-64, which a 32-bit process cannot load.
 *
 *   SixtyFour()  -> 64
 */
#include <stdint.h>

__declspec(dllexport) uint32_t SixtyFour(void) { return 64; }
