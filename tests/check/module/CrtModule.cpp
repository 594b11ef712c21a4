// A module built as a new author builds one with mingw's g++: without -static, so that it
// imports the compiler's C++ runtime DLLs (libstdc++-6.dll, libgcc_s_dw2-1.dll), which
// Windows does not have. Its function works; it cannot load where those DLLs are missing.
#include <string>

extern "C" __declspec(dllexport) int __stdcall AddNumbers(int first, int second) {
  const std::string sum = std::to_string(first + second);
  return std::stoi(sum);
}
