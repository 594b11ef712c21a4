#include <cstring>
#include <string>

#include "base/ActionLog.h"
#include "base/ZelkException.h"
#include "call/Argument.h"
#include "call/GuidText.h"
#include "call/PropertyAccess.h"

namespace {

// What the failure names: the literal as written, or the property and the value it held
// (only the property when the value is hidden from the log).
[[noreturn]] void RaiseMalformed(const char* valueText, const char* propertyName, const char* value) {
  std::string item = valueText;
  if (propertyName) {
    if (!ActionLog::Hides(propertyName)) item += std::string(" = ") + value;
    ActionLog::Write("the value of %s is not a GUID in registry form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: %s",
                     valueText, ActionLog::Quoted(propertyName, value).c_str());
  } else {
    ActionLog::Write("%s is not a GUID in registry form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} between delimiters",
                     valueText);
  }
  throw CZelkException(FAIL_UNKNOWN_TOKEN, item.c_str());
}

}  // namespace

// The 16 bytes start as zero (out); the in-value is read and parsed before the out check, as
// for the other types.
CGuidArgument::CGuidArgument(const char* valueText, unsigned direction, MSIHANDLE session)
    : CArgument(session), block_(kGuidBytes) {
  if (!valueText) valueText = "";
  unsigned char(&bytes)[kGuidBytes] = *static_cast<unsigned char(*)[kGuidBytes]>(block_.Data());
  std::memset(bytes, 0, sizeof bytes);
  if (direction & kDirectionIn) {
    LongText text;
    const bool fromProperty = IsPropertyReference(valueText);
    std::string name;
    if (fromProperty) {
      name.assign(valueText + 1, std::strlen(valueText) - 2);
      ReadPropertyText(session, valueText, text);
    } else {
      // Between two delimiters, as a STRING literal: the braces belong to the GUID.
      std::size_t length = std::strlen(valueText);
      if (length >= 2) text.Assign(valueText + 1, length - 2);
    }
    if (!ParseRegistryGuid(text.c_str(), bytes))
      RaiseMalformed(valueText, fromProperty ? name.c_str() : nullptr, text.c_str());
  }
  TakeOutTarget(valueText, direction);
}

ArgWord CGuidArgument::ValueWord() { return reinterpret_cast<ArgWord>(block_.Data()); }

void CGuidArgument::WriteBack() {
  if (!writeBack_) return;
  char text[kGuidTextLength + 1];
  FormatRegistryGuid(*static_cast<const unsigned char(*)[kGuidBytes]>(block_.Data()), text);
  WritePropertyText(session_, propertyName_.c_str(), text);
}

std::string CGuidArgument::ValueForLog(const char* hidden) const {
  char text[kGuidTextLength + 1];
  FormatRegistryGuid(*static_cast<const unsigned char(*)[kGuidBytes]>(block_.Data()), text);
  return ActionLog::Shown(hidden, text);
}

std::unique_ptr<CArgument> MakeGuidArgument(const ArgumentRequest& request) {
  return std::make_unique<CGuidArgument>(request.valueText, request.direction, request.session);
}
