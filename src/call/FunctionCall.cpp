#include "call/FunctionCall.h"

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>

#include "base/ActionLog.h"
#include "base/CalleeFault.h"
#include "base/SystemMessageText.h"
#include "base/ZelkException.h"
#include "call/EntryGrammar.h"
#include "call/PropertyAccess.h"
#include "call/ResultVerdict.h"
#include "call/WordWidth.h"
#include "installer/DescriptionKeys.h"

namespace {

// The FACTORY of each row of the type table, in the table's order.
#define ZELK_TYPE_FACTORY(code, number, factory, ...) &factory,
constexpr ArgumentFactory kArgumentFactories[] = {ZELK_ARGUMENT_TYPES(ZELK_TYPE_FACTORY)};
#undef ZELK_TYPE_FACTORY

std::unique_ptr<CArgument> MakeArgument(const ArgumentType& type, const ArgumentRequest& request) {
  for (std::size_t i = 0; i < kArgumentTypeCount; ++i)
    if (kArgumentTypes[i].code == type.code) return kArgumentFactories[i](request);
  throw CZelkException(FAIL_UNKNOWN_TYPE, type.name);  // a row of no table
}

// The entry pattern ends a value at the first comma or apostrophe, so a literal holding one
// leaves the rest of it to be read as the type: the log says why, where the type word alone
// would only puzzle ("unknown type 'Inc.'").
void LogValuePunctuation(const char* entry, long patternCommas) {
  const char* why = nullptr;
  if (std::strchr(entry, '\''))
    why = "an apostrophe";
  else if (std::count(entry, entry + std::strlen(entry), ',') > patternCommas)
    why = "more commas than its pattern";
  if (!why) return;
  ActionLog::Write(
      "%s: the entry holds %s: values cannot hold an apostrophe or a comma (a value ends at the first "
      "of them, and the rest is read as the type); pass such a text through a property",
      entry, why);
}

// "POINTER:MB" names no type; the log says which units there are, and for which types.
void LogUnknownUnit(const char* typeWord) {
  std::string base, unitWord;
  if (!SplitUnitSuffix(typeWord, base, unitWord)) return;
  const ArgumentType* type = FindArgumentType(base.c_str());
  if (!type) return;
  if (!type->takesByteUnit)
    ActionLog::Write("type %s: %s takes no unit (POINTER does: POINTER:MiB)", typeWord, base.c_str());
  else
    ActionLog::Write("type %s: the units are %s (letter case counts)", typeWord, kByteUnitNames);
}

// The patterns never read what follows the last field: a blank where a comma belongs drops a
// buffer size without a word ("STRING 4096" is a STRING of the default 1024 units).
void LogUnreadRest(const std::string& key, const ValueText& rest) {
  if (rest.Empty()) return;
  ActionLog::Write(
      "%s: '%s' after the type is not read (fields are separated by commas: a buffer size is "
      "'STRING, 4096')",
      key.c_str(), rest.c_str());
}

}  // namespace

CFunctionCall::CFunctionCall(MSIHANDLE session) : session_(session) {}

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

  const ArgumentType* type = FindArgumentType(fields.type.c_str());
  if (!type || !type->returnable) {
    LogValuePunctuation(entry, 1);
    throw CZelkException(FAIL_UNKNOWN_TYPE, fields.type.c_str());
  }
  LogUnreadRest(kKeyReturn, fields.rest);
  returnType_ = type->code;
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
  ByteUnit byteUnit = ByteUnit::kBytes;
  const ArgumentType* type = FindArgumentTypeWord(fields.typeName.c_str(), byteUnit);
  if (!type || (fields.hasUnits && !type->takesBufferUnits)) {
    // A text type's buffer size adds a comma of its own.
    LogValuePunctuation(entry, type && type->takesBufferUnits ? 3 : 2);
    LogUnknownUnit(fields.typeName.c_str());
    throw CZelkException(FAIL_UNKNOWN_TYPE, fields.type.c_str());
  }
  // The buffer size, from 2 to 1,048,576 characters.
  std::size_t units = kDefaultBufferUnits;
  if (fields.hasUnits && !BufferUnitsOf(fields.units.c_str(), units)) {
    ActionLog::Write("%s: the buffer size '%s' is not a decimal number of %u to %u characters", entry,
                     fields.units.c_str(), static_cast<unsigned>(kMinBufferUnits),
                     static_cast<unsigned>(kMaxBufferUnits));
    throw CZelkException(FAIL_UNKNOWN_TOKEN, fields.units.c_str());
  }
  unsigned direction = 0;
  if (!DirectionBits(fields.direction.c_str(), direction))
    throw CZelkException(FAIL_UNKNOWN_TOKEN, fields.direction.c_str());
  LogUnreadRest(ArgumentKey(static_cast<unsigned>(argumentWords_.size())), fields.rest);

  // Room first, so that a constructed argument is never lost between the two lists.
  arguments_.reserve(arguments_.size() + 1);
  argumentWords_.reserve(argumentWords_.size() + 1);
  argumentProperties_.reserve(argumentProperties_.size() + 1);
  const unsigned index = static_cast<unsigned>(argumentWords_.size());
  const ArgumentRequest request{index, fields.value.c_str(), direction, units, byteUnit, session_, layouts_.get()};
  std::string property = PropertyReferenceName(request.valueText);
  arguments_.push_back(MakeArgument(*type, request));
  argumentWords_.push_back(arguments_.back()->ValueWord());
  argumentProperties_.push_back(std::move(property));
  ActionLog::Write("%s", arguments_.back()->DescribeForLog(index, fields).c_str());
}

std::vector<bool> CFunctionCall::MaskedWords() const {
  std::vector<bool> masked;
  for (std::size_t i = 0; i < arguments_.size(); ++i)
    masked.push_back(ActionLog::Hides(argumentProperties_[i].empty() ? nullptr : argumentProperties_[i].c_str()) ||
                     arguments_[i]->HoldsMaskedValue());
  return masked;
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
  return returnToProperty_ &&
         (returnType_ == TYPE_POINTER || returnType_ == TYPE_STRING || returnType_ == TYPE_WSTRING);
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

namespace {

// Whether a returned text that filled a buffer of capacity (length characters, the last
// place kept for the zero) goes on beyond it: the next character tells, read as guarded as
// the text was.
bool TextWasCut(PointedTextReader& reader, ArgWord address, std::size_t length, std::size_t capacity) {
  if (length + 1 < capacity) return false;
  char next[2];
  return reader.CopyText(address + length, next, sizeof next) && next[0] != '\0';
}

bool WideTextWasCut(PointedTextReader& reader, ArgWord address, std::size_t length, std::size_t capacity) {
  if (length + 1 < capacity) return false;
  wchar_t next[2];
  return reader.CopyWideText(address + length * sizeof(wchar_t), next, 2) && next[0] != L'\0';
}

}  // namespace

bool CFunctionCall::CopyResultText(ArgWord result, PointedTextReader& reader) {
  resultTextValid_ = false;
  resultText_.Clear();
  resultWideText_.Clear();
  bool textCut = false;
  if (returnToProperty_ && returnType_ == TYPE_STRING && result != 0) {
    resultTextValid_ = reader.CopyText(result, resultText_.data(), resultText_.Capacity());
    textCut = resultTextValid_ && TextWasCut(reader, result, std::strlen(resultText_.c_str()), resultText_.Capacity());
  }
  if (returnToProperty_ && returnType_ == TYPE_WSTRING && result != 0) {
    resultTextValid_ = reader.CopyWideText(result, resultWideText_.data(), resultWideText_.Capacity());
    textCut = resultTextValid_ &&
              WideTextWasCut(reader, result, std::wcslen(resultWideText_.c_str()), resultWideText_.Capacity());
  }
  return textCut;
}

void CFunctionCall::CopyPointedTexts(PointedTextReader& reader) {
  for (auto& argument : arguments_) argument->CopyPointedTexts(reader);
}
