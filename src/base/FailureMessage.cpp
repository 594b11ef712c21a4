#include "base/FailureMessage.h"

#include <windows.h>

#include "base/ActionLog.h"
#include "base/ModuleState.h"
#include "base/WindowingApi.h"
#include "base/ZelkException.h"

namespace {

// Kinds 0 .. 12 in order; 2011 belongs to no kind.
constexpr unsigned kMessageOfKind[] = {2000, 2001, 2003, 2004, 2005, 2006, 2007, 2002, 2008, 2009, 2010, 2012, 2013};
constexpr UINT kWarningBoxStyle = MB_OK | MB_ICONWARNING;

}  // namespace

unsigned MessageIdForKind(std::int32_t kind) {
  if (kind < 0 || kind >= static_cast<std::int32_t>(sizeof kMessageOfKind / sizeof *kMessageOfKind))
    return kMessageCalleeProblem;
  return kMessageOfKind[kind];
}

LongText FormatFailureMessage(unsigned messageId, const char* text) {
  LongText format;
  Windowing().LoadResourceText(messageId, format.data(), static_cast<int>(format.Capacity()));
  format.Terminate();
  // wsprintfA never writes more than 1024 characters, the size of the buffer.
  static_assert(LongText::Capacity() == 1024, "wsprintfA's own bound is 1024 characters");
  LongText message;
  wsprintfA(message.data(), format.c_str(), text ? text : "");
  message.Terminate();
  return message;
}

void ShowFailureMessage(unsigned messageId, const char* text) {
  LongText message = FormatFailureMessage(messageId, text);
  LongText caption;
  Windowing().LoadResourceText(kMessageCaption, caption.data(), static_cast<int>(caption.Capacity()));
  caption.Terminate();
  Windowing().ShowMessageBox(nullptr, message.c_str(), caption.c_str(), kWarningBoxStyle);
}

void ReportFailure(unsigned messageId, const char* text) {
  // The log gets the message also when no box shows it: a silent failure leaves a trace.
  ActionLog::Write("failed: %s%s", FormatFailureMessage(messageId, text).c_str(),
                   IsSilent() ? " (silent: no message box)" : "");
  if (IsSilent()) return;
  // The box waits for its answer: the log has the story up to it meanwhile.
  ActionLog::Flush();
  ShowFailureMessage(messageId, text);
}
