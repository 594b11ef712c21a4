#include <cstring>

#include "base/ActionLog.h"
#include "call/Argument.h"
#include "call/PropertyAccess.h"

// Read as a "STRING" argument is: the in-value first (a property, or a literal between two
// delimiters in the description file's code page), then the out check.
CWideStringArgument::CWideStringArgument(const char* valueText, unsigned direction, MSIHANDLE session,
                                         std::size_t units)
    : CArgument(session), text_(units) {
  if (!valueText) valueText = "";
  if (direction & kDirectionIn) {
    if (IsPropertyReference(valueText)) {
      ReadPropertyWideText(session, valueText, text_.data(), text_.Capacity());
    } else {
      std::size_t length = std::strlen(valueText);
      if (length >= 2) WideFromAnsi(valueText + 1, length - 2, text_.data(), text_.Capacity());
    }
  }
  TakeOutTarget(valueText, direction);
}

ArgWord CWideStringArgument::ValueWord() { return reinterpret_cast<ArgWord>(text_.data()); }

void CWideStringArgument::WriteBack() {
  if (!writeBack_) return;
  // A buffer filled to the end without a terminator gives its first units - 1 units.
  text_.Terminate();
  WritePropertyWideText(session_, propertyName_.c_str(), text_.c_str());
}

std::string CWideStringArgument::ValueForLog(const char* hidden) const {
  return ActionLog::Quoted(hidden, Utf8FromWide(text_.c_str()).c_str());
}

std::unique_ptr<CArgument> MakeWideStringArgument(const ArgumentRequest& request) {
  return std::make_unique<CWideStringArgument>(request.valueText, request.direction, request.session, request.units);
}
