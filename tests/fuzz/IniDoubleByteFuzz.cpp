// The INI tables under the double-byte code pages; the first byte picks 932, 936, 949 or 950.
#include "fuzz/IniFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const unsigned kPages[] = {932, 936, 949, 950};
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text.resize(std::strlen(text.c_str()));
  CheckIniText(kPages[data[0] % 4], text);
  return 0;
}
