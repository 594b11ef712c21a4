#include "base/SystemMessageText.h"

#include <windows.h>

namespace {

std::string FormattedText(DWORD code) {
  char text[512] = "";
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                sizeof text, nullptr);
  if (length >= sizeof text) length = sizeof text - 1;
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' ')) --length;
  return std::string(text, length);
}

}  // namespace

std::string SystemMessageText(std::uint32_t code) {
  std::string text = FormattedText(code);
  if (text.empty() && HRESULT_FACILITY(code) == FACILITY_WIN32 && (code & 0x80000000u))
    text = FormattedText(HRESULT_CODE(code));
  return text;
}
