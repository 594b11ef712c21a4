/* zelk_needs_dependency.dll: imports DependencyValue from zelk_dependency.dll, so that it
 * loads only where the loader finds that module.
 *
 *   WithDependency()  -> DependencyValue() + 1
 */
#include <stdint.h>

__declspec(dllimport) uint32_t DependencyValue(void);

__declspec(dllexport) uint32_t __stdcall WithDependency(void) { return DependencyValue() + 1; }
