// A small module for the dispatcher and start-up tests; it knows nothing of installers.
//   Sum2(a, b)            stdcall, a + b
//   Fill(text, cell)      stdcall, writes "filled" into text and -1 into *cell, returns 1
//   Zero()                stdcall, returns 0
//   Greeting()            stdcall, returns the address of a text in this module's image
//   WriteNull()           stdcall, writes through a null pointer
#include <cstring>

extern "C" {

__declspec(dllexport) int __stdcall Sum2(int a, int b) { return a + b; }

__declspec(dllexport) int __stdcall Fill(char* text, int* cell) {
  std::strcpy(text, "filled");
  *cell = -1;
  return 1;
}

__declspec(dllexport) int __stdcall Zero() { return 0; }

__declspec(dllexport) const char* __stdcall Greeting() { return "hello from the module"; }

__declspec(dllexport) int __stdcall WriteNull() {
  *static_cast<volatile int*>(nullptr) = 1;
  return 1;
}
}
