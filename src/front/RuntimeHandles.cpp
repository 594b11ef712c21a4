#include "front/RuntimeHandles.h"

#include <windows.h>

// No code of Zelk's own makes semaphores or thread-local slots: every one made through these
// imports is the runtime's, kept in an object of this image (the unwinder's lock of its frame
// tables, emulated TLS's lock and key, the lock of function-local statics).
namespace {

// A load makes about three semaphores and one slot; more than these are not recorded, and
// stay as they did before.
constexpr LONG kMostSemaphores = 32;
constexpr LONG kMostSlots = 8;

HANDLE g_semaphores[kMostSemaphores];
volatile LONG g_semaphoreCount = 0;
DWORD g_slots[kMostSlots];
volatile LONG g_slotCount = 0;

template <class Function>
Function SystemFunction(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
}

HANDLE WINAPI RecordedCreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initial, LONG most, LPCWSTR name) {
  // Looked up at each call (a few per load): a function-local static would take the guard of
  // statics, whose lock is one of these semaphores.
  using Create = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR);
  const Create create = SystemFunction<Create>("CreateSemaphoreW");
  HANDLE semaphore = create ? create(attributes, initial, most, name) : nullptr;
  if (semaphore) {
    LONG index = InterlockedIncrement(&g_semaphoreCount) - 1;
    if (index < kMostSemaphores) g_semaphores[index] = semaphore;
  }
  return semaphore;
}

DWORD WINAPI RecordedTlsAlloc() {
  using Alloc = DWORD(WINAPI*)();
  const Alloc alloc = SystemFunction<Alloc>("TlsAlloc");
  DWORD slot = alloc ? alloc() : TLS_OUT_OF_INDEXES;
  if (slot != TLS_OUT_OF_INDEXES) {
    LONG index = InterlockedIncrement(&g_slotCount) - 1;
    if (index < kMostSlots) g_slots[index] = slot;
  }
  return slot;
}

}  // namespace

// The import slots the runtime's code calls through (its declarations are dllimport): defined
// here, they take the place of the system's import library entries when the module is linked.
// Initialized by the linker, not by code: the unwinder makes its lock before any constructor.
#if defined(__i386__)
#define ZELK_IMPORT_SLOT(name, decorated) __asm__("__imp__" #name "@" #decorated)
#else
#define ZELK_IMPORT_SLOT(name, decorated) __asm__("__imp_" #name)
#endif
extern "C" {
__attribute__((used)) HANDLE(WINAPI* zelk_import_CreateSemaphoreW)(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR)
    ZELK_IMPORT_SLOT(CreateSemaphoreW, 16) = &RecordedCreateSemaphoreW;
__attribute__((used)) DWORD(WINAPI* zelk_import_TlsAlloc)() ZELK_IMPORT_SLOT(TlsAlloc, 0) = &RecordedTlsAlloc;
}

void ReleaseRuntimeHandles() {
  const LONG semaphores = g_semaphoreCount < kMostSemaphores ? g_semaphoreCount : kMostSemaphores;
  for (LONG i = 0; i < semaphores; ++i) CloseHandle(g_semaphores[i]);
  const LONG slots = g_slotCount < kMostSlots ? g_slotCount : kMostSlots;
  for (LONG i = 0; i < slots; ++i) TlsFree(g_slots[i]);
  g_semaphoreCount = 0;
  g_slotCount = 0;
}
