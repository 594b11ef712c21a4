// The module's entry point (the linker's --entry): the runtime's own, then, at an unload by
// FreeLibrary, what the runtime keeps per load given back. The installer loads and frees the
// module around its actions, and another host may do so thousands of times in one process.
#include <windows.h>

#include "front/RuntimeHandles.h"

extern "C" BOOL WINAPI DllMainCRTStartup(HANDLE instance, DWORD reason, LPVOID reserved);

namespace __gnu_cxx {
// libstdc++'s release of its emergency exception arena (about 19 KB at 32 bits, 75 KB at x64),
// which nothing frees otherwise.
void __freeres() noexcept;
}  // namespace __gnu_cxx

extern "C" BOOL WINAPI ZelkModuleEntry(HANDLE instance, DWORD reason, LPVOID reserved) {
  BOOL answer = DllMainCRTStartup(instance, reason, reserved);
  // reserved is null for FreeLibrary and set when the process ends: then nothing needs giving
  // back, and other threads may have been stopped anywhere. The runtime has run its unload
  // (DllMain, the destructors of statics, the unwinder's deregistration) by now.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    __gnu_cxx::__freeres();
    ReleaseRuntimeHandles();
  }
  return answer;
}
