// Each call of a system DLL against the function's prototype in the Windows headers (the
// Windows API table): the argument words at the package's width (both widths for a
// description file alone), the convention at 32 bits, the kind of text each STRING and
// WSTRING meets, NUMBER literals for handles at 64 bits, and each STRUCT layout against the
// structure its parameter points at. A function the headers do not declare for its module
// is held to its name: one ending in W takes wide texts, one ending in A ANSI texts.
#include <cstdio>
#include <set>

#include "ApiParameters.h"
#include "CheckContext.h"
#include "HeaderLayout.h"
#include "LayoutView.h"
#include "LiteralChecks.h"
#include "call/CallWords.h"
#include "call/EntryGrammar.h"
#include "call/NumberText.h"
#include "call/PropertyReference.h"
#include "call/WordWidth.h"
#include "installer/DescriptionKeys.h"

namespace {

// A Return or argument entry that the grammar takes (the others are SectionChecks' to report).
struct Entry {
  std::string key;
  std::string value;
  const ArgumentType* type = nullptr;
};

std::vector<Entry> ArgumentEntries(const Description& ini, const CallSection& call) {
  std::vector<Entry> entries;
  for (const std::string& key : call.argumentKeys) {
    ArgumentFields fields = ScanArgumentEntry(ini.Value(call.name, key).c_str());
    ByteUnit unit = ByteUnit::kBytes;  // a POINTER:KiB cell is a POINTER all the same
    const ArgumentType* type = FindArgumentTypeWord(fields.typeName.c_str(), unit);
    unsigned direction = 0;
    if (type && (fields.hasUnits && !type->takesBufferUnits)) type = nullptr;
    if (!DirectionBits(fields.direction.c_str(), direction)) type = nullptr;
    entries.push_back({key, fields.value.c_str(), type});
  }
  return entries;
}

// The Return entry's type, when it names one that can be returned.
const ArgumentType* ReturnType(const Description& ini, const std::string& section) {
  const std::string entry = ini.Value(section, kKeyReturn);
  if (entry.empty() || entry == kReturnVoid) return nullptr;
  const ArgumentType* type = FindArgumentType(ScanReturnEntry(entry.c_str()).type.c_str());
  return type && type->returnable ? type : nullptr;
}

// The widths whose prototypes the calls are held to: the package's, or both for a
// description file alone (the same file may serve packages of either width).
std::vector<unsigned> CheckedWidths(const CheckContext& c) {
  if (c.package) return {c.package->Is64Bit() ? 64u : 32u};
  return {32u, 64u};
}

std::string Bits(unsigned bits) { return std::to_string(bits) + " bits"; }

// Findings said once however many widths give them.
class Findings {
 public:
  explicit Findings(CheckContext& c) : c_(c) {}
  void AtKey(const Rule& rule, const std::string& section, const std::string& key, const std::string& message) {
    if (said_.insert(std::string(rule.code) + "\n" + section + "\n" + key + "\n" + message).second)
      c_.AtKey(rule, section, key, message);
  }

 private:
  CheckContext& c_;
  std::set<std::string> said_;
};

// --- Argument words and the convention ----------------------------------------------------

// What a call of the wrong number of words does at a width; empty where it does no harm (a
// cdecl function at 32 bits, or any at 64, given more words than it reads).
std::string WordsConsequence(const ApiPrototype& prototype, unsigned bits, unsigned expected, unsigned described) {
  const bool stdcall =
      bits == 32 && prototype.convention == ApiConvention::Stdcall && prototype.arity == ApiArity::Fixed;
  if (stdcall) return "at 32 bits the call fails its stack test (message 2005)";
  if (described < expected)
    return "at " + Bits(bits) + " the function reads " + (bits == 64 ? "registers or stack words" : "stack words") +
           " that no entry gives";
  return std::string();
}

// "4 argument words", and the parameters that take more than one at 32 bits.
std::string WordsText(const ApiPrototype& prototype, unsigned bits) {
  const unsigned words = PrototypeWords(prototype, bits);
  std::string text = std::to_string(words) + " argument word" + (words == 1 ? "" : "s");
  std::string wide;
  for (const ApiValue& parameter : prototype.parameters)
    if (ParameterWords(parameter, bits) > 1)
      wide += (wide.empty() ? "" : ", ") + ParameterText(parameter) + " by value takes " +
              std::to_string(ParameterWords(parameter, bits));
  if (!wide.empty()) text += " (" + wide + ")";
  return text;
}

// The described words against the prototype's, at every checked width; true where they agree
// at all of them, so that the entries can be matched with the parameters.
bool CheckWords(Findings& out, const CallSection& call,
                const std::vector<std::pair<unsigned, const ApiPrototype*>>& at) {
  const unsigned described = static_cast<unsigned>(call.argumentKeys.size());
  std::vector<std::string> consequences;
  std::vector<std::string> takes;
  bool agree = true;
  for (const auto& [bits, prototype] : at) {
    if (prototype->arity == ApiArity::Unprototyped) continue;
    const unsigned expected = PrototypeWords(*prototype, bits);
    const bool fits = prototype->arity == ApiArity::Variadic ? described >= expected : described == expected;
    takes.push_back(WordsText(*prototype, bits));
    if (fits) continue;
    agree = false;
    const std::string consequence = WordsConsequence(*prototype, bits, expected, described);
    if (!consequence.empty()) consequences.push_back(consequence);
  }
  if (agree || consequences.empty()) return agree;
  const ApiPrototype& prototype = *at.front().second;
  std::string message = call.func + " takes ";
  if (takes.size() == 2 && takes[0] != takes[1])
    message += takes[0] + " at 32 bits and " + takes[1] + " at 64 bits";
  else
    message += takes.front();
  message += (prototype.arity == ApiArity::Variadic ? " and more, " : ", ") + std::string("as ") + prototype.header +
             " declares it (" + PrototypeText(prototype) + "); " + std::to_string(described) +
             (described == 1 ? " is" : " are") + " described: ";
  for (std::size_t i = 0; i < consequences.size(); ++i) message += (i ? "; " : "") + consequences[i];
  out.AtKey(rules::kArgumentCount, call.name, kKeyFunc, message + "; describe one argument per word");
  return false;
}

void CheckConvention(Findings& out, const CallSection& call, const ApiPrototype& prototype) {
  if (!call.conventionKnown || PrototypeWords(prototype, 32) == 0) return;
  const std::string declares = prototype.header + " declares " + call.func;
  if (prototype.convention == ApiConvention::Stdcall && prototype.arity == ApiArity::Fixed) {
    if (call.cdecl)
      out.AtKey(rules::kPrototypeConvention, call.name, kKeyConvention,
                "Convention=cdecl, but " + declares +
                    " WINAPI (stdcall), which removes its own arguments: at 32 bits the call fails its stack test "
                    "(message 2005); leave Convention out");
  } else if (prototype.convention == ApiConvention::Cdecl) {
    if (!call.cdecl)
      out.AtKey(rules::kPrototypeConvention, call.name, kKeyFunc,
                call.func + " is called as stdcall, but " + declares + " cdecl" +
                    (prototype.arity == ApiArity::Variadic ? " (it takes a variable number of arguments)" : "") +
                    ", which leaves its arguments to the caller: at 32 bits the call fails its stack test (message "
                    "2005); write Convention=cdecl");
  } else {
    out.AtKey(rules::kPrototypeConvention, call.name, kKeyFunc,
              declares + " with a calling convention that Zelk does not call (it calls stdcall and cdecl functions)");
  }
}

// --- Texts ----------------------------------------------------------------------------------

// What a text of the other kind does to the function, and what to write.
std::string TextKindTrouble(bool givenWide) {
  return givenWide ? "the function reads and writes ANSI bytes there: a text given to it ends at its first character "
                     "(the zero byte of the first UTF-16 unit), and one it writes comes back garbled; write STRING"
                   : "the function reads and writes UTF-16 units there: a text it writes comes back cut to its first "
                     "character ('h' of 'hello world'), and it writes two bytes per character into a buffer counted "
                     "in bytes, which a long text overruns (message 2011); write WSTRING";
}

void CheckTextKind(Findings& out, const CallSection& call, const std::string& key, const ArgumentType& type,
                   const ApiValue& parameter, const std::string& where) {
  if (type.value != ArgumentValue::kText) return;
  const TextKind pointed = PointedText(parameter.type);
  if (pointed == TextKind::kNone || (pointed == TextKind::kWide) == type.wide) return;
  out.AtKey(rules::kTextKind, call.name, key,
            std::string(type.name) + " " + where + ", but " + call.func + " takes " +
                (pointed == TextKind::kWide ? "a wide text" : "an ANSI text") + " there (" + ParameterText(parameter) +
                "): " + TextKindTrouble(type.wide));
}

// A function's last letter after a small one: W for wide texts, A for ANSI ones.
char KindLetter(const std::string& func) {
  if (func.size() < 3) return 0;
  const char last = func.back();
  const char before = func[func.size() - 2];
  const bool small = (before >= 'a' && before <= 'z') || (before >= '0' && before <= '9');
  return small && (last == 'W' || last == 'A') ? last : 0;
}

void CheckTextsByName(Findings& out, const CallSection& call, const std::vector<Entry>& entries,
                      const ArgumentType* returned) {
  const char letter = KindLetter(call.func);
  if (!letter) return;
  const auto check = [&](const std::string& key, const ArgumentType* type, const std::string& where) {
    if (!type || type->value != ArgumentValue::kText || type->wide == (letter == 'W')) return;
    out.AtKey(rules::kTextKind, call.name, key,
              std::string(type->name) + " " + where + ", but " + call.func + " ends in " + letter +
                  ", as the functions that take " + (letter == 'W' ? "wide texts (UTF-16)" : "ANSI texts") +
                  " do (the Windows headers declare no " + call.func + " of " + call.module +
                  "): if it takes such a text, " + TextKindTrouble(type->wide));
  };
  check(kKeyReturn, returned, "is the result");
  for (const Entry& entry : entries) check(entry.key, entry.type, "is given");
}

// --- Handles at 64 bits ------------------------------------------------------------------------

const char* PredefinedKeyName(std::uint64_t word) {
  switch (word) {
    case 0x80000000:
      return "HKEY_CLASSES_ROOT";
    case 0x80000001:
      return "HKEY_CURRENT_USER";
    case 0x80000002:
      return "HKEY_LOCAL_MACHINE";
    case 0x80000003:
      return "HKEY_USERS";
    case 0x80000004:
      return "HKEY_PERFORMANCE_DATA";
    case 0x80000005:
      return "HKEY_CURRENT_CONFIG";
    case 0x80000006:
      return "HKEY_DYN_DATA";
    case 0x80000050:
      return "HKEY_PERFORMANCE_TEXT";
    case 0x80000060:
      return "HKEY_PERFORMANCE_NLSTEXT";
    default:
      return nullptr;
  }
}

// A NUMBER literal of 0x80000000 .. 0xFFFFFFFF for a pointer-sized parameter at 64 bits:
// Zelk64.dll passes it zero-extended, where the headers' constants are sign-extended.
void CheckHandleLiteral(Findings& out, const CallSection& call, const Entry& entry, const ApiValue& parameter) {
  // A POINTER's value is its cell's, not the word that the function gets.
  if (entry.type->value != ArgumentValue::kNumber || entry.type->code == TYPE_POINTER ||
      IsPropertyReference(entry.value.c_str()) || entry.value == kValueMsiHandle ||
      entry.value == kValueMsiWindowHandle || !IsPointerSized(parameter, 64))
    return;
  const std::uint64_t word = NumberWord(ParseNumber64(entry.value.c_str()), 64);
  if (word < 0x80000000u || word > 0xFFFFFFFFu) return;
  const std::string negative = std::to_string(static_cast<std::int64_t>(word) - (std::int64_t{1} << 32));
  const char* key = IsRegistryKey(parameter) ? PredefinedKeyName(word) : nullptr;
  char hex[24];
  std::snprintf(hex, sizeof hex, "0x%016llX", static_cast<unsigned long long>(word));
  std::string message = entry.value + " for " + ParameterText(parameter) + ": Zelk64.dll passes it zero-extended (" +
                        hex + "), while the headers' constants of handles and pointers are sign-extended";
  if (key)
    message += ", so Windows x64 takes it for no predefined key (Wine takes both forms); " + std::string(key) + " is " +
               negative + " at both widths: write that";
  else
    message += ": write " + negative + ", which is the same word at 32 bits and sign-extended at 64";
  out.AtKey(rules::kHandleLiteral, call.name, entry.key, message);
}

// --- Structures --------------------------------------------------------------------------------

// The structure a STRUCT argument's parameter points at (or, at 64 bits, a structure that is
// passed as the address of a copy); for a pointer to a number, a structure of that number.
bool PointedStructure(const CWindowsApiTable& api, unsigned bits, const ApiValue& parameter, ApiStructure& structure) {
  if (PassedAsCopyAddress(parameter, bits)) {
    const ApiStructure* found = api.Structure(bits, parameter.type.steps.front().record);
    if (found) structure = *found;
    return found != nullptr;
  }
  const ApiTypeStep* pointee = parameter.type.Pointee();
  if (!pointee) return false;
  if (pointee->kind == ApiTypeKind::Struct || pointee->kind == ApiTypeKind::Union) {
    const ApiStructure* found = api.Structure(bits, pointee->record);
    if (found) structure = *found;
    return found != nullptr;
  }
  if (pointee->kind != ApiTypeKind::Signed && pointee->kind != ApiTypeKind::Unsigned &&
      pointee->kind != ApiTypeKind::Float)
    return false;
  ApiValue value;
  value.size = pointee->bytes;
  value.type.steps = {*pointee};
  value.name = "the number";
  structure = ApiStructure{parameter.spelling, false, pointee->bytes, pointee->bytes, "", {value}};
  return true;
}

void CheckStructure(Findings& out, CheckContext& c, const CWindowsApiTable& api, const CallSection& call,
                    const Entry& entry, const ApiValue& parameter, unsigned bits) {
  if (entry.type->value != ArgumentValue::kLayout || entry.value.empty() || IsReservedLayoutName(entry.value)) return;
  const std::string section = SectionSpelling(c.ini, entry.value);
  ApiStructure structure;
  StructLayout layout;
  LayoutError error;
  if (section.empty() || !PointedStructure(api, bits, parameter, structure) ||
      !ReadDescriptionLayout(c.ini, section, bits / 8, layout, error))
    return;
  const LayoutDifference difference = CompareWithHeader(layout, structure);
  if (!difference.differs) return;
  std::string message = "layout [" + section + "] differs from what " + call.func + " takes as " +
                        ParameterText(parameter) + " (" + call.name + " " + entry.key + "), " +
                        (structure.header.empty() ? structure.name
                                                  : (structure.isUnion ? "union " : "struct ") + structure.name +
                                                        " of " + structure.header) +
                        ", " + std::to_string(structure.size) + " bytes at " + Bits(bits) + ": " + difference.reason;
  const unsigned packing = HeaderPacking(structure);
  if (packing && packing != layout.pack)
    message += "; the header packs it to " + std::to_string(packing) + ": write Pack=" + std::to_string(packing);
  message += "; the function reads and writes the fields where the header puts them";
  if (layout.size < structure.size) message += ", past the layout's end (message 2011)";
  if (difference.key.empty())
    out.AtKey(rules::kLayoutHeader, call.name, entry.key, message);
  else
    out.AtKey(rules::kLayoutHeader, section, difference.key, message);
}

// --- One call ------------------------------------------------------------------------------------

void CheckAgainstPrototypes(Findings& out, CheckContext& c, const CWindowsApiTable& api, const CallSection& call,
                            const std::vector<Entry>& entries, const ArgumentType* returned,
                            const std::vector<std::pair<unsigned, const ApiPrototype*>>& at) {
  const bool wordsAgree = CheckWords(out, call, at);
  for (const auto& [bits, prototype] : at) {
    if (bits == 32) CheckConvention(out, call, *prototype);
    if (returned) CheckTextKind(out, call, kKeyReturn, *returned, prototype->result, "is the result");
    if (!wordsAgree || prototype->arity == ApiArity::Unprototyped) continue;
    // The entry that gives each parameter's first word; a parameter of more words has no
    // entry of its own.
    std::size_t word = 0;
    for (const ApiValue& parameter : prototype->parameters) {
      const unsigned words = ParameterWords(parameter, bits);
      if (word >= entries.size()) break;
      const Entry& entry = entries[word];
      word += words;
      if (words != 1 || !entry.type) continue;
      CheckTextKind(out, call, entry.key, *entry.type, parameter, "is given");
      if (bits == 64) CheckHandleLiteral(out, call, entry, parameter);
      CheckStructure(out, c, api, call, entry, parameter, bits);
    }
  }
}

}  // namespace

void CheckPrototypes(CheckContext& c) {
  Findings out(c);
  for (const std::string& section : c.ini.Sections()) {
    if (!IsCallSectionName(section)) continue;
    const CallSection call = ReadCallSection(c.ini, section);
    if (call.func.empty() || HasEdgeBlank(call.func) || call.tooManyArguments) continue;
    const std::vector<Entry> entries = ArgumentEntries(c.ini, call);
    const ArgumentType* returned = ReturnType(c.ini, section);
    std::vector<std::pair<unsigned, const ApiPrototype*>> at;
    const CWindowsApiTable* api = ApiTableFor(c, call);
    if (api)
      for (unsigned bits : CheckedWidths(c))
        if (const ApiPrototype* prototype = SystemPrototype(*api, bits, call.sourceKind, call.module, call.func))
          at.emplace_back(bits, prototype);
    if (at.empty())
      CheckTextsByName(out, call, entries, returned);
    else
      CheckAgainstPrototypes(out, c, *api, call, entries, returned, at);
  }
}

bool HasSystemPrototype(const CheckContext& c, const CallSection& call, unsigned bits) {
  const CWindowsApiTable* api = ApiTableFor(c, call);
  return api && SystemPrototype(*api, bits, call.sourceKind, call.module, call.func) != nullptr;
}
