// A file's bytes through the encoding probe, the UTF-16 units and the stand-in conversion,
// then the INI table on the text that comes out.
#include <algorithm>

#include "fuzz/IniFuzzCheck.h"
#include "fuzz/Utf16StandIn.h"
#include "ini/IniFileText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string buffer = bytes + std::string(kReadBufferSlack, '\0');
  const std::string text = IniTextFromFileBytes(buffer, size, &Latin1FromUtf16, 0);

  FUZZ_CHECK(text.find('\0') == std::string::npos);
  if (!LooksLikeUtf16(bytes.data(), std::min(size, kEncodingProbeSize))) {
    FUZZ_CHECK(text == bytes.substr(0, bytes.find('\0')));
  } else {
    // One output byte per unit: the units after an optional mark, up to a zero unit.
    std::size_t first = size >= 2 && data[0] == 0xFF && data[1] == 0xFE ? 2 : 0;
    std::size_t units = 0;
    for (std::size_t i = first; i < size; i += 2, ++units) {
      unsigned unit = data[i] | (i + 1 < size ? data[i + 1] << 8 : 0);
      if (unit == 0) break;
    }
    FUZZ_CHECK(text.size() == units);
  }
  CheckIniText(0, text);
  return 0;
}
