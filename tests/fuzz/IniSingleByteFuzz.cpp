// The INI tables under a single-byte code page, on any bytes.
#include "fuzz/IniFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // The reader's texts end at their first zero byte.
  text.resize(std::strlen(text.c_str()));
  CheckIniText(0, text);
  return 0;
}
