/* zelk_dependency.dll: the module that zelk_needs_dependency.dll imports. The build puts it
 * in a folder of its own (fixtures/dependency), where no search finds it; a test puts a copy
 * where it wants one to be found, or not.
 *
 *   DependencyValue()  -> 0xD0 (cdecl: its import needs no decorated name)
 */
#include <stdint.h>

__declspec(dllexport) uint32_t DependencyValue(void) { return 0xD0; }
