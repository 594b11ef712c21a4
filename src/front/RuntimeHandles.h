#pragma once

// The compiler's static runtime inside the module (libgcc's unwinder and emulated thread-local
// storage, libstdc++'s guard of function-local statics) makes semaphores and thread-local
// slots once per load, in objects of the module's own image, and never gives them back: a
// host that loads and frees the module a thousand times runs out of slots and aborts. Every
// such handle is made through the module's imports of CreateSemaphoreW and TlsAlloc, which
// RuntimeHandles.cpp takes over to record them; the module's entry gives them back once the
// runtime has finished its unload.

// Closes the recorded semaphores and frees the recorded slots. Only at an unload by
// FreeLibrary, after the runtime's own unload work: nothing of the image runs after it.
void ReleaseRuntimeHandles();
