#include "call/FailCheck.h"

#include <vector>

#include "base/ActionLog.h"
#include "base/FormatEscape.h"
#include "base/InstallerApi.h"
#include "base/ZelkException.h"
#include "installer/DescriptionKeys.h"

namespace {

// The message's box in a full user interface: an OK button and the stop sign.
constexpr INSTALLMESSAGE kFailMessageType = static_cast<INSTALLMESSAGE>(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR);

// Every "[NAME]" of a hidden property gives way to the mask before the installer formats the
// text: the message reaches the log of a quiet installation, where hidden values never go.
// The installer resolves the innermost brackets first, wherever they stand ("[ [PIN]" shows
// PIN's value too); a reference whose name comes from another ("[[WHICH]]") could name a
// hidden property and is masked whole. An escape ("[\[]") is no reference.
std::string MaskedHiddenReferences(const std::string& text) {
  struct Open {
    std::size_t at;       // where its '[' stands in masked
    bool holdsReference;  // a reference was resolved inside it
  };
  std::string masked;
  std::vector<Open> opens;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '[' && i + 3 < text.size() && text[i + 1] == '\\' && text[i + 3] == ']') {
      masked.append(text, i, 4);
      i += 3;
    } else if (c == '[') {
      opens.push_back({masked.size(), false});
      masked += c;
    } else if (c == ']' && !opens.empty()) {
      const Open open = opens.back();
      opens.pop_back();
      const std::string name = masked.substr(open.at + 1);
      if (open.holdsReference || ActionLog::Hides(name.c_str())) {
        masked.resize(open.at);
        masked += ActionLog::kMask;
      } else {
        masked += c;
      }
      if (!opens.empty()) opens.back().holdsReference = true;
    } else {
      masked += c;
    }
  }
  return masked;
}

// The record formatted by the installer; false with its error code when it cannot be.
bool FormatByInstaller(MSIHANDLE session, MSIHANDLE record, std::string& text, UINT& answer) {
  std::vector<char> buffer(1024);
  for (int attempt = 0; attempt < 2; ++attempt) {
    DWORD size = static_cast<DWORD>(buffer.size());
    answer = Installer().FormatRecord(session, record, buffer.data(), &size);
    if (answer == ERROR_SUCCESS) {
      text.assign(buffer.data(), size < buffer.size() ? size : buffer.size() - 1);
      return true;
    }
    if (answer != ERROR_MORE_DATA) return false;
    buffer.resize(static_cast<std::size_t>(size) + 1);
  }
  return false;
}

}  // namespace

FailCheck::FailCheck(MSIHANDLE session, const char* condition, const char* message, bool inScript)
    : session_(session), condition_(condition ? condition : ""), message_(message ? message : "") {
  const char* refused = !condition_.empty() ? kKeyFailWhen : !message_.empty() ? kKeyFailMessage : nullptr;
  if (!inScript || !refused) return;
  ActionLog::Write(
      "%s is for immediate actions: an action of the installation script reads no properties, so "
      "nothing is called",
      refused);
  throw CZelkException(FAIL_UNKNOWN_TOKEN, refused);
}

bool FailCheck::ConditionHolds() const {
  if (condition_.empty()) return false;
  switch (Installer().EvaluateCondition(session_, condition_.c_str())) {
    case MSICONDITION_TRUE:
      return true;
    case MSICONDITION_FALSE:
      ActionLog::Write("FailWhen '%s' is false", condition_.c_str());
      return false;
    case MSICONDITION_NONE:
      ActionLog::Write("FailWhen '%s' is empty: it fails nothing", condition_.c_str());
      return false;
    default:
      ActionLog::Write("FailWhen '%s' is no condition the installer can evaluate", condition_.c_str());
      throw CZelkException(FAIL_UNKNOWN_TOKEN, condition_.c_str());
  }
}

std::string FailCheck::Reason() const { return "FailWhen '" + condition_ + "' is true"; }

void FailCheck::SendMessage() const {
  if (message_.empty()) return;
  OwnedMsiHandle record(Installer().CreateRecord(0));
  if (!record.Get()) return;
  std::string text;
  UINT answer = ERROR_SUCCESS;
  Installer().RecordSetString(record.Get(), 0, MaskedHiddenReferences(message_).c_str());
  if (!FormatByInstaller(session_, record.Get(), text, answer)) {
    ActionLog::Write("FailMessage cannot be formatted (installer error %u): no message is shown", answer);
    return;
  }
  ActionLog::Write("FailMessage: %s", text.c_str());
  // The story so far is in the log before the box, which waits for the user.
  ActionLog::Flush();
  // Formatted once: the installer is to show the text as it stands now.
  std::string escaped;
  AppendEscapedForFormatting(escaped, text.c_str());
  Installer().RecordSetString(record.Get(), 0, escaped.c_str());
  Installer().ProcessMessage(session_, kFailMessageType, record.Get());
}
