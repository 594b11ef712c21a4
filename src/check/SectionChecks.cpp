// What a call section says, checked as the action will read it: the keys it has, the
// Silent and Source entries, the Return and argument grammar.
#include <cstdlib>
#include <cstring>

#include "CheckContext.h"
#include "LiteralChecks.h"
#include "TypeHints.h"
#include "base/FixedText.h"
#include "call/CallWords.h"
#include "call/EntryGrammar.h"
#include "call/GuidText.h"
#include "call/PropertyReference.h"
#include "installer/DescriptionKeys.h"

namespace {

// One place of kValueSize goes to the ending zero, so a longer value reaches the action cut.
constexpr std::size_t kLongestValue = kValueSize - 1;

// The number of an "Arg<n>" key as the module forms it ("Arg%d"), in any letter case; -1
// for any other key (Arg01 and Arg 1 among them: the module never asks for those).
long ArgumentNumber(const std::string& key) {
  const std::size_t prefix = std::strlen(kKeyArgumentPrefix);
  if (key.size() <= prefix || !SameIniName(key.substr(0, prefix), kKeyArgumentPrefix)) return -1;
  const std::string digits = key.substr(prefix);
  if (digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')) return -1;
  for (char c : digits)
    if (c < '0' || c > '9') return -1;
  return std::strtol(digits.c_str(), nullptr, 10);
}

bool IsKnownKey(const std::string& key) {
  for (const char* known : {kKeySilent, kKeyModule, kKeySource, kKeyFunc, kKeyReturn, kKeyConvention, kKeySuccess,
                            kKeyLastError, kKeyFailWhen, kKeyFailMessage})
    if (SameIniName(key, known)) return true;
  return false;
}

// pastBound: the arguments run past the bound, which fails the action and is reported once.
void CheckKeys(CheckContext& c, const std::string& section, std::size_t argumentsRead, bool pastBound) {
  for (const std::string& key : c.ini.Keys(section)) {
    const long number = ArgumentNumber(key);
    bool read = IsKnownKey(key);
    if (number >= 0) {
      read = static_cast<std::size_t>(number) < argumentsRead;
      if (static_cast<std::size_t>(number) > argumentsRead && !pastBound)
        c.AtKey(rules::kArgGap, section, key,
                key + " is never read: the arguments end at the first missing or empty number, " +
                    ArgumentKey(static_cast<unsigned>(argumentsRead)));
    } else if (!read) {
      c.AtKey(rules::kUnknownKey, section, key, "unknown key " + Quoted(key) + ": the action never reads it");
    }
    const std::size_t length = c.ini.FullLength(section, key);
    if (read && length > kLongestValue)
      c.AtKey(rules::kValueCut, section, key,
              "the value has " + std::to_string(length) + " characters: the action reads only the first " +
                  std::to_string(kLongestValue));
  }
}

void CheckSilent(CheckContext& c, const std::string& section) {
  if (c.ini.KeyLine(section, kKeySilent) == 0) return;
  const std::string value = c.ini.Value(section, kKeySilent);
  if (value != kSilentYes)
    c.AtKey(rules::kSilentValue, section, kKeySilent, "Silent=" + value + " silences nothing: only exactly 'Yes' does");
}

void CheckSource(CheckContext& c, const CallSection& call) {
  const std::string& kind = call.sourceKind;
  if (kind != kSourceLocal && kind != kSourceBinary && kind != kSourceInstalled && kind != kSourceBinaryDeferred) {
    c.AtKey(rules::kUnknownSource, call.name, kKeySource,
            "unknown source kind " + Quoted(kind) +
                " (Local, Binary or Installed; letter case counts): the action fails with \"Unknown source '" + kind +
                "'.\"");
    return;
  }
  if (kind != kSourceBinary && call.module.empty())
    c.AtKey(rules::kNoModule, call.name, kKeyModule, "Module is empty: there is no module file to load");
}

// A value that readers cut is reported as cut: what its cut form says next is a consequence.
bool IsCut(const CheckContext& c, const std::string& section, const std::string& key) {
  return c.ini.FullLength(section, key) > kLongestValue;
}

// What follows an entry's last field is never read: a blank where a comma belongs drops a
// buffer size, and an entry takes no comment after its fields. unitsMissing: an argument
// entry of a type that takes a buffer size, without one.
void CheckUnreadRest(CheckContext& c, const std::string& section, const std::string& key, const ArgumentType& type,
                     const std::string& rest, bool unitsMissing) {
  if (rest.empty()) return;
  std::string message = Quoted(rest) + " after the type is never read";
  const bool digits = rest.find_first_not_of("0123456789") == std::string::npos;
  if (unitsMissing && type.takesBufferUnits && digits)
    message += ": the buffer has the default " + std::to_string(kDefaultBufferUnits) +
               " units, and a longer text overruns it; fields are separated by commas: write '" + type.name + ", " +
               rest + "'";
  else if (rest.front() == ';')
    message += ": a comment stands on a line of its own, starting with ';'";
  else
    message += ": the entry's fields are 'direction, value, TYPE' (and ', UNITS' for STRING and WSTRING)";
  c.AtKey(rules::kTextAfterType, section, key, message);
}

void CheckReturn(CheckContext& c, const std::string& section) {
  const std::string entry = c.ini.Value(section, kKeyReturn);
  if (entry.empty() || entry == kReturnVoid || IsCut(c, section, kKeyReturn)) return;
  ReturnFields fields = ScanReturnEntry(entry.c_str());
  const ArgumentType* type = FindArgumentType(fields.type.c_str());
  if (!IsPropertyReference(fields.property.c_str()))
    c.AtKey(rules::kReturnNotProperty, section, kKeyReturn,
            Quoted(fields.property.c_str()) + " is not a property reference [NAME] (empty, 'void' or [NAME], TYPE)");
  else if ((!type || !type->returnable) && !ReportPunctuation(c, section, kKeyReturn, entry, 1))
    c.AtKey(rules::kUnknownType, section, kKeyReturn,
            "unknown type " + Quoted(fields.type.c_str()) + ": " + TypeWordHint(fields.type.c_str()));
  else if (type && type->returnable)
    CheckUnreadRest(c, section, kKeyReturn, *type, fields.rest.c_str(), false);
}

void CheckArgument(CheckContext& c, const std::string& section, const std::string& key) {
  if (IsCut(c, section, key)) return;
  const std::string entry = c.ini.Value(section, key);
  ArgumentFields fields = ScanArgumentEntry(entry.c_str());
  ByteUnit byteUnit = ByteUnit::kBytes;
  const ArgumentType* type = FindArgumentTypeWord(fields.typeName.c_str(), byteUnit);
  unsigned direction = 0;
  std::size_t units = 0;
  // In the module's order: the type first, its buffer size, then the direction, then the value.
  if (!type || (fields.hasUnits && !type->takesBufferUnits)) {
    if (!ReportPunctuation(c, section, key, entry, 2))
      c.AtKey(rules::kUnknownType, section, key,
              "unknown type " + Quoted(fields.type.c_str()) + ": " + ArgumentTypeWordHint(fields.typeName.c_str()) +
                  " (entries read 'direction, value, TYPE'; only STRING and WSTRING take a buffer size after a "
                  "comma)");
  } else if (fields.hasUnits && !BufferUnitsOf(fields.units.c_str(), units)) {
    c.AtKey(rules::kBufferSize, section, key,
            "buffer size " + Quoted(fields.units.c_str()) + " is not a decimal number from " +
                std::to_string(kMinBufferUnits) + " to " + std::to_string(kMaxBufferUnits) +
                ": the action fails with message 2009");
  } else if (!DirectionBits(fields.direction.c_str(), direction)) {
    c.AtKey(rules::kUnknownDirection, section, key,
            "unknown direction " + Quoted(fields.direction.c_str()) + " (in, out or inout, lower case)");
  } else if ((direction & kDirectionOut) && OutTargetOf(*type) == OutTarget::kValueProperty &&
             !IsPropertyReference(fields.value.c_str())) {  // a STRUCT's layout fields: LayoutChecks.cpp
    c.AtKey(rules::kOutNotProperty, section, key,
            Quoted(fields.value.c_str()) + " has an out direction but is not a property reference [NAME]");
  } else if ((direction & kDirectionIn) && type->value == ArgumentValue::kText) {
    CheckTextLiteral(c, section, key, fields.value.c_str());
  }
  if (type && (!fields.hasUnits || type->takesBufferUnits))
    CheckUnreadRest(c, section, key, *type, fields.rest.c_str(), !fields.hasUnits);
}

// A GUID literal is known before installing: its form is checked as the action will.
void CheckGuidLiteral(CheckContext& c, const std::string& section, const std::string& key) {
  const std::string entry = c.ini.Value(section, key);
  ArgumentFields fields = ScanArgumentEntry(entry.c_str());
  ByteUnit byteUnit = ByteUnit::kBytes;
  const ArgumentType* type = FindArgumentTypeWord(fields.typeName.c_str(), byteUnit);
  unsigned direction = 0;
  if (!type || type->value != ArgumentValue::kGuid || fields.hasUnits) return;
  if (!DirectionBits(fields.direction.c_str(), direction) || !(direction & kDirectionIn)) return;
  const char* value = fields.value.c_str();
  if (IsPropertyReference(value)) return;
  const std::size_t length = std::strlen(value);
  unsigned char bytes[kGuidBytes];
  const std::string inner = length >= 2 ? std::string(value + 1, length - 2) : std::string();
  if (!ParseRegistryGuid(inner.c_str(), bytes))
    c.AtKey(rules::kBadGuid, section, key,
            Quoted(value) +
                " is not a GUID in registry form between delimiters (\"{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}\"): the "
                "action fails with message 2009");
}

void CheckLastError(CheckContext& c, const std::string& section) {
  const std::string entry = c.ini.Value(section, kKeyLastError);
  if (entry.empty() || IsPropertyReference(entry.c_str())) return;
  c.AtKey(rules::kLastErrorNotProperty, section, kKeyLastError,
          Quoted(entry) + " is not a property reference [NAME]: the action fails with message 2009");
}

void CheckCallWords(CheckContext& c, const std::string& section) {
  CallConvention convention;
  SuccessRule rule;
  const std::string conventionWord = c.ini.Value(section, kKeyConvention);
  if (!ConventionOf(conventionWord.c_str(), convention))
    c.AtKey(rules::kUnknownToken, section, kKeyConvention,
            "unknown convention " + Quoted(conventionWord) + " (stdcall or cdecl)");
  const std::string successWord = c.ini.Value(section, kKeySuccess);
  if (!SuccessRuleOf(successWord.c_str(), rule))
    c.AtKey(rules::kUnknownToken, section, kKeySuccess,
            "unknown success rule " + Quoted(successWord) + " (nonzero, zero, hresult or any)");
}

}  // namespace

void CheckSections(CheckContext& c) {
  for (const std::string& section : c.ini.Sections()) {
    if (!IsCallSectionName(section)) continue;
    const CallSection call = ReadCallSection(c.ini, section);
    CheckKeys(c, section, call.argumentKeys.size(), call.tooManyArguments);
    if (call.tooManyArguments)
      c.AtKey(rules::kTooManyArguments, section, ArgumentKey(kMaxArgumentWords),
              "more than " + std::to_string(kMaxArgumentWords) +
                  " arguments, the most one call takes: the action fails here (message 2009)");
    CheckSilent(c, section);
    CheckSource(c, call);
    if (call.func.empty())
      c.AtSection(rules::kNoFunc, section, "Func is missing or empty: there is no function to call");
    else
      CheckFuncBlanks(c, section, call.func);
    CheckCallWords(c, section);
    CheckReturn(c, section);
    CheckLastError(c, section);
    for (const std::string& key : call.argumentKeys) {
      CheckArgument(c, section, key);
      if (!IsCut(c, section, key)) CheckGuidLiteral(c, section, key);
    }
  }
}
