#include "call/FunctionCall.h"

#include <algorithm>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "call/EntryGrammar.h"
#include "call/GuidText.h"
#include "call/PropertyAccess.h"
#include "call/ResultVerdict.h"
#include "call/StructArgument.h"
#include "call/WordWidth.h"
#include "base/ActionLog.h"
#include "base/SystemMessageText.h"
#include "base/ZelkException.h"
#include "base/CalleeFault.h"
#include "installer/DescriptionKeys.h"

namespace {

std::unique_ptr<CArgument> MakeArgument(unsigned index, int typeCode, const char* valueText, unsigned direction,
                                        MSIHANDLE session, std::size_t units, const DescriptionLayouts* layouts) {
  switch (typeCode) {
    case TYPE_STRUCT:
      return std::make_unique<CStructArgument>(index, valueText, direction, session, layouts);
    case TYPE_STRING:
      return std::make_unique<CStringArgument>(valueText, direction, session, units);
    case TYPE_POINTER:
      return std::make_unique<CPointerArgument>(valueText, direction, session);
    case TYPE_WSTRING:
      return std::make_unique<CWideStringArgument>(valueText, direction, session, units);
    case TYPE_GUID:
      return std::make_unique<CGuidArgument>(valueText, direction, session);
    default:  // TYPE_NUMBER and TYPE_NULL_POINTER
      return std::make_unique<CNumberArgument>(valueText, direction, session);
  }
}

}  // namespace

// A word in decimal and hex, for the log: 32-bit words as "%d (0x%08X)"; 64-bit words as
// the number they stand for and all sixteen hex digits.
std::string WordForLog(ArgWord word, bool cell) {
  char text[64];
  if (kTargetWordBits == 32) {
    std::snprintf(text, sizeof text, "%d (0x%08X)", static_cast<int>(static_cast<std::int32_t>(word)),
                  static_cast<unsigned>(word));
  } else {
    std::int64_t number = cell ? NumberFromCell(word, kTargetWordBits)
                               : static_cast<std::int64_t>(static_cast<std::uint64_t>(word));
    std::snprintf(text, sizeof text, "%" PRId64 " (0x%016" PRIX64 ")", number,
                  static_cast<std::uint64_t>(word));
  }
  return text;
}

namespace {

// How an argument is pushed, for the log: a number in decimal and hex, the text a string
// argument points to (quoted), the cell a pointer argument points to. Values that come from
// a hidden property are masked.
void LogArgument(std::size_t index, const ArgumentFields& fields, int typeCode, ArgWord word, std::size_t units,
                 const CArgument& argument) {
  const char* value = fields.value.c_str();
  std::string property;
  if (IsPropertyReference(value)) property.assign(value + 1, std::strlen(value) - 2);
  const char* hidden = property.empty() ? nullptr : property.c_str();
  std::string shown;
  char number[64];
  switch (typeCode) {
    case TYPE_STRING:
      shown = ActionLog::Quoted(hidden, reinterpret_cast<const char*>(word));
      break;
    case TYPE_WSTRING:  // as UTF-8
      shown = ActionLog::Quoted(hidden, Utf8FromWide(reinterpret_cast<const wchar_t*>(word)).c_str());
      break;
    case TYPE_GUID: {
      char guid[kGuidTextLength + 1];
      FormatRegistryGuid(*reinterpret_cast<const unsigned char (*)[kGuidBytes]>(word), guid);
      shown = ActionLog::Shown(hidden, guid);
      break;
    }
    case TYPE_STRUCT: {
      // Its fields have had their lines.
      const auto& structure = static_cast<const CStructArgument&>(argument);
      ActionLog::Write("Arg%u: %s STRUCT [%s] of %u bytes", static_cast<unsigned>(index), fields.direction.c_str(),
                       structure.Section().c_str(), static_cast<unsigned>(structure.Size()));
      return;
    }
    case TYPE_POINTER:
      std::snprintf(number, sizeof number, "cell %s",
                    WordForLog(*reinterpret_cast<const ArgWord*>(word), true).c_str());
      shown = ActionLog::Shown(hidden, number);
      break;
    default:
      shown = ActionLog::Shown(hidden, WordForLog(word, false).c_str());
      break;
  }
  // A buffer of its own size reads as the entry wrote it.
  std::string type = TypeName(typeCode);
  if (units != kDefaultBufferUnits) type += ", " + std::to_string(units);
  ActionLog::Write("Arg%u: %s %s %s from %s", static_cast<unsigned>(index), fields.direction.c_str(),
                   type.c_str(), shown.c_str(), value);
}

// The entry pattern ends a value at the first comma or apostrophe, so a literal holding one
// leaves the rest of it to be read as the type: the log says why, where the type word alone
// would only puzzle ("unknown type 'Inc.'").
void LogValuePunctuation(const char* entry, long patternCommas) {
  const char* why = nullptr;
  if (std::strchr(entry, '\'')) why = "an apostrophe";
  else if (std::count(entry, entry + std::strlen(entry), ',') > patternCommas) why = "more commas than its pattern";
  if (!why) return;
  ActionLog::Write("%s: the entry holds %s: values cannot hold an apostrophe or a comma (a value ends at the first "
                   "of them, and the rest is read as the type); pass such a text through a property",
                   entry, why);
}

}  // namespace

CFunctionCall::CFunctionCall(MSIHANDLE session) : session_(session) {
  for (std::size_t i = 0; i < kTypeWordCount; ++i) typeTable_.emplace(kTypeWords[i].name, kTypeWords[i].code);
}

// The arguments go first, in list order: their words point into them.
CFunctionCall::~CFunctionCall() {
  for (auto& argument : arguments_) argument.reset();
}

void CFunctionCall::SetReturn(const char* entry) {
  if (!entry || !*entry || std::strcmp(entry, kReturnVoid) == 0) return;
  ReturnFields fields = ScanReturnEntry(entry);
  if (!IsPropertyReference(fields.property.c_str()))
    throw CZelkException(FAIL_RETURN_NOT_PROPERTY, fields.property.c_str());
  returnToProperty_ = true;
  returnProperty_ = PropertyReferenceName(fields.property.c_str());

  auto type = typeTable_.find(fields.type.c_str());
  // A structure is passed by address and has no result form.
  if (type == typeTable_.end() || type->second == TYPE_STRUCT) {
    LogValuePunctuation(entry, 1);
    throw CZelkException(FAIL_UNKNOWN_TYPE, fields.type.c_str());
  }
  returnType_ = type->second;
}

// The count is checked first, then the type, the direction, and last the value is read.
void CFunctionCall::AddArgument(const char* entry) {
  if (argumentWords_.size() >= kMaxArgumentWords) {
    const std::string key = ArgumentKey(static_cast<unsigned>(argumentWords_.size()));
    ActionLog::Write("%s: more than %u arguments: no function takes that many, the call is not made", key.c_str(),
                     kMaxArgumentWords);
    throw CZelkException(FAIL_UNKNOWN_TOKEN, key.c_str());
  }
  ArgumentFields fields = ScanArgumentEntry(entry);
  // Only the text types take a fourth field; any other word with a comma names no type, as
  // it never did, and is named whole.
  auto type = typeTable_.find(fields.typeName.c_str());
  if (type == typeTable_.end() || (fields.hasUnits && !TakesBufferUnits(type->second))) {
    // A text type's buffer size adds a comma of its own.
    LogValuePunctuation(entry, type != typeTable_.end() && TakesBufferUnits(type->second) ? 3 : 2);
    throw CZelkException(FAIL_UNKNOWN_TYPE, fields.type.c_str());
  }
  // The buffer size, from 2 to 1,048,576 characters.
  std::size_t units = kDefaultBufferUnits;
  if (fields.hasUnits && !BufferUnitsOf(fields.units.c_str(), units)) {
    ActionLog::Write("%s: the buffer size '%s' is not a decimal number of %u to %u characters",
                     entry, fields.units.c_str(), static_cast<unsigned>(kMinBufferUnits),
                     static_cast<unsigned>(kMaxBufferUnits));
    throw CZelkException(FAIL_UNKNOWN_TOKEN, fields.units.c_str());
  }
  unsigned direction = 0;
  if (!DirectionBits(fields.direction.c_str(), direction))
    throw CZelkException(FAIL_UNKNOWN_TOKEN, fields.direction.c_str());

  // Room first, so that a constructed argument is never lost between the two lists.
  arguments_.reserve(arguments_.size() + 1);
  argumentWords_.reserve(argumentWords_.size() + 1);
  argumentProperties_.reserve(argumentProperties_.size() + 1);
  const char* value = fields.value.c_str();
  std::string property = PropertyReferenceName(value);
  arguments_.push_back(MakeArgument(static_cast<unsigned>(argumentWords_.size()), type->second, value, direction,
                                    session_, units, layouts_.get()));
  argumentWords_.push_back(arguments_.back()->ValueWord());
  argumentProperties_.push_back(std::move(property));
  LogArgument(argumentWords_.size() - 1, fields, type->second, argumentWords_.back(), units, *arguments_.back());
}

void CFunctionCall::SetDescription(const CIniFile& description) {
  layouts_ = std::make_unique<DescriptionLayouts>(description);
}

void CFunctionCall::SetLastErrorTarget(const char* entry) {
  if (!entry || !*entry) return;
  if (!IsPropertyReference(entry)) throw CZelkException(FAIL_UNKNOWN_TOKEN, entry);
  lastErrorProperty_ = PropertyReferenceName(entry);
}

std::string CFunctionCall::LastErrorText() const {
  char number[32];
  std::snprintf(number, sizeof number, "%u (0x%08X)", static_cast<unsigned>(lastError_),
                static_cast<unsigned>(lastError_));
  const char* hidden = lastErrorProperty_.empty() ? nullptr : lastErrorProperty_.c_str();
  std::string shown = ActionLog::Shown(hidden, number);
  // A code bound for a hidden property stays out of the log, and so does the text that names it.
  if (shown != number) return "GetLastError " + shown;
  std::string text = SystemMessageText(lastError_);
  return std::string("GetLastError ") + number + ": " + (text.empty() ? "the system has no text for this code" : text);
}

void CFunctionCall::SetDebuggerWindowSetting(const char* value) {
  debuggerWindowGiven_ = true;
  debuggerWindowSetting_ = value ? value : "";
}

void CFunctionCall::SetDebuggerSettingsPath(const char* path) {
  if (path && *path) debuggerSettingsPath_ = path;
}

void CFunctionCall::SetConvention(const char* word) {
  if (!ConventionOf(word, convention_)) throw CZelkException(FAIL_UNKNOWN_TOKEN, word);
}

void CFunctionCall::SetSuccessRule(const char* word) {
  if (!SuccessRuleOf(word, successRule_)) throw CZelkException(FAIL_UNKNOWN_TOKEN, word);
}

bool CFunctionCall::AddressResult() const {
  return returnToProperty_ && (returnType_ == TYPE_POINTER || returnType_ == TYPE_STRING ||
                               returnType_ == TYPE_WSTRING);
}

std::int64_t CFunctionCall::CountedResult() const {
  return ::CountedResult(resultWord_, AddressResult(), kTargetWordBits);
}

std::string CFunctionCall::CountedResultText() const {
  return ::CountedResultText(resultWord_, AddressResult(), kTargetWordBits);
}

void CFunctionCall::WriteBack() {
  if (returnToProperty_) {
    const char* name = returnProperty_.c_str();
    switch (returnType_) {
      case TYPE_NUMBER:
      case TYPE_POINTER:  // the address itself, as a number
        WritePropertyNumber(session_, name, CountedResult());
        break;
      case TYPE_STRING:
      case TYPE_WSTRING:
        if (resultWord_ != 0 && !resultTextValid_) {
          // The returned address could not be read when the text was copied: report it as
          // the fault it is rather than reading it again.
          throw CalleeFault{EXCEPTION_ACCESS_VIOLATION};
        }
        if (returnType_ == TYPE_STRING)
          WritePropertyText(session_, name, resultWord_ == 0 ? nullptr : resultText_.c_str());
        else
          WritePropertyWideText(session_, name, resultWord_ == 0 ? nullptr : resultWideText_.c_str());
        break;
      default:  // TYPE_NULL_POINTER: nothing goes back
        break;
    }
  }
  for (auto& argument : arguments_) argument->WriteBack();
  if (!lastErrorProperty_.empty())
    WritePropertyText(session_, lastErrorProperty_.c_str(), std::to_string(lastError_).c_str());
}

std::string CFunctionCall::FailedResultReason() const {
  if (successRule_ == SuccessRule::kNonzero) return "the function returned zero";
  // The word is an error code (Success=zero) or an HRESULT: say what the system calls it.
  std::uint32_t code = static_cast<std::uint32_t>(resultWord_);
  const std::string number = CountedResultText();
  std::string shown = ActionLog::Shown(ReturnPropertyForLog(), number.c_str());
  std::string reason = std::string("Success=") + SuccessWord(successRule_) + ", but the function returned " + shown;
  // A code bound for a hidden property stays out of the log, and so does the text that names it.
  if (shown != number) return reason;
  std::string text = SystemMessageText(code);
  return reason + ": " + (text.empty() ? "the system has no text for this code" : text);
}
