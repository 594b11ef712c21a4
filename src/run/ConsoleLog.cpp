#include "run/ConsoleLog.h"

#include <cstdio>
#include <cstring>

namespace {

int g_echoDepth = 0;

constexpr DWORD kPrintedMessages = INSTALLLOGMODE_INFO | INSTALLLOGMODE_WARNING | INSTALLLOGMODE_ERROR |
                                   INSTALLLOGMODE_USER | INSTALLLOGMODE_FATALEXIT;

// Answers 0 so that the installer goes on as it would without a handler.
int WINAPI PrintMessage(void*, UINT type, LPCSTR message) {
  if (g_echoDepth == 0 || !message) return 0;
  UINT kind = type & 0xFF000000u;
  const char* label = "";
  if (kind == INSTALLMESSAGE_WARNING)
    label = "warning: ";
  else if (kind == INSTALLMESSAGE_ERROR)
    label = "error: ";
  else if (kind == INSTALLMESSAGE_FATALEXIT)
    label = "fatal: ";
  // The installer ends some texts with a line break of its own; one is printed. A message
  // of several lines has CR LF between them, which the console stream makes of LF itself.
  std::size_t length = std::strlen(message);
  while (length > 0 && (message[length - 1] == '\n' || message[length - 1] == '\r')) --length;
  std::printf("%s", label);
  for (std::size_t at = 0; at < length; ++at)
    if (!(message[at] == '\r' && at + 1 < length && message[at + 1] == '\n')) std::putchar(message[at]);
  std::putchar('\n');
  std::fflush(stdout);
  return 0;
}

}  // namespace

ConsoleLog::ConsoleLog() {
  previousLevel_ = MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
  previousHandler_ = MsiSetExternalUIA(&PrintMessage, kPrintedMessages, nullptr);
}

ConsoleLog::~ConsoleLog() {
  MsiSetExternalUIA(previousHandler_, 0, nullptr);
  MsiSetInternalUI(previousLevel_, nullptr);
}

ConsoleLog::Echo::Echo() { ++g_echoDepth; }
ConsoleLog::Echo::~Echo() { --g_echoDepth; }
