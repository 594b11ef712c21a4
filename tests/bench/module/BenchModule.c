// The module that benchmark actions call; it knows nothing of installers.
//   Combine6(a, b, text, pointer, word, handle)   stdcall, a non-zero word made of all six
#include <string.h>

__declspec(dllexport) unsigned __stdcall Combine6(unsigned a, unsigned b, const char* text, const void* pointer,
                                                  unsigned word, unsigned handle) {
  return 1u + a + b + (unsigned)strlen(text) + (pointer ? 1u : 0u) + word + handle;
}
