#include "DescriptionGenerator.h"

#include <vector>

#include "Dice.h"
#include "LayoutGenerator.h"

namespace {

const std::vector<std::string> kDirections = {"in", "out", "inout", "In", "IN", "outin", "", "in out", " in"};
const std::vector<std::string> kTypes = {
    "NUMBER", "STRING", "WSTRING",    "POINTER",    "null_pointer", "MsiHandle",   "MsiWindowHandle", "number",
    "DWORD",  "",       "STRING, 16", "WSTRING, 3", "POINTER:KiB",  "POINTER:GiB", "POINTER:MB",      "NUMBER:MiB"};
const std::vector<std::string> kProperties = {
    "[FUZZA]", "[FUZZB]", "[FUZZR]", "[]", "[FUZZA", "FUZZA]", "[CustomActionData]", "[[FUZZA]]"};
const std::vector<std::string> kNumbers = {
    "0",    "1",          "-1", "42",    "4294967295", "4294967296",          "-2147483648",
    "0x10", "0xFFFFFFFF", "0x", "12abc", "+7",         "99999999999999999999"};
const std::vector<std::string> kLiterals = {
    "\"text\"", "\"\"",        "\"unterminated", "'quoted'",
    "\"a, b\"", "\"[FUZZA]\"", "\"\xE9\xE8\"",   "\"" + std::string(300, 'x') + "\""};
const std::vector<std::string> kSources = {"Local",      "Local ",
                                           "local",      "Binary, NoSuchRow",
                                           "Binary,",    "Installed, NoKey",
                                           "Installed,", "BinaryDefered,",
                                           "Nowhere",    "",
                                           ",",          "Binary"};
const std::vector<std::string> kConventions = {"stdcall", "cdecl", "fastcall", "", "CDECL"};
const std::vector<std::string> kSuccess = {"nonzero", "zero", "hresult", "any", "never", ""};
// FailWhen conditions the installer evaluates and some it cannot; FailMessage texts with
// references, hidden ones among them, brackets that never close and references of references.
const std::vector<std::string> kConditions = {"FUZZR = 1",       "FUZZR >", "NOT FUZZA", "1",       "((",
                                              "FUZZA ~>< \"x\"", " ",       "%PATH",     "[FUZZA]", "FUZZR = 1 AND"};
const std::vector<std::string> kMessages = {"Stop: [FUZZA].", "[[FUZZA]]",   "[ [FUZZB]",
                                            "[\\[]",          "[FUZZR] {x}", std::string(250, '[')};
const std::vector<std::string> kReturns = {
    "",        "void",          "[FUZZR], NUMBER", "[FUZZR], STRING", "[FUZZR], WSTRING", "[FUZZR], POINTER",
    "[FUZZR]", "FUZZR, NUMBER", "[FUZZR], VOID",   "void, x"};

std::string Function(Dice& dice) {
  static const std::vector<std::string> kOthers = {"Refuse", "NoSuchFunction", "take1", "Take9", "", "_Take1@4"};
  if (dice.OneIn(4)) return dice.Pick(kOthers);
  return (dice.OneIn(3) ? "TakeCdecl" : "Take") + std::to_string(dice.Below(9));
}

std::string Value(Dice& dice) {
  switch (dice.Below(4)) {
    case 0:
      return dice.Pick(kNumbers);
    case 1:
      return dice.Pick(kProperties);
    case 2:
      return dice.Pick(kLiterals);
    default:
      return dice.OneIn(2) ? "" : std::string(1, static_cast<char>('a' + dice.Below(26)));
  }
}

std::string Argument(Dice& dice) {
  if (dice.OneIn(6)) {
    static const std::vector<std::string> kStructTypes = {"STRUCT", "STRUCT",    "STRUCT",
                                                          "struct", "STRUCT, 4", "STRUCTS"};
    return dice.Pick(kDirections) + ", " + RandomLayoutName(dice) + ", " + dice.Pick(kStructTypes);
  }
  std::string entry =
      dice.Pick(kDirections) + "," + (dice.OneIn(3) ? "" : " ") + Value(dice) + ", " + dice.Pick(kTypes);
  if (dice.OneIn(20)) entry += ", extra";
  return entry;
}

std::string SectionName(Dice& dice) { return dice.OneIn(5) ? "dll1" : "DLL1"; }

std::string WellFormed(Dice& dice, const std::string& module, bool& binary) {
  const std::uint32_t words = dice.Below(9);
  const bool cdecl = dice.OneIn(3);
  binary = dice.OneIn(4);
  std::string text = "[" + SectionName(dice) + "]\r\nSilent=Yes\r\n";
  text +=
      binary ? "Source=Binary, Harmless\r\nModule=zelk_harmless.dll\r\n" : "Source=Local\r\nModule=" + module + "\r\n";
  text += std::string("Func=") + (cdecl ? "TakeCdecl" : "Take") + std::to_string(words) + "\r\n";
  if (cdecl) text += "Convention=cdecl\r\n";
  text += std::string("Return=[") + kFuzzReturnProperty + "], NUMBER\r\n";
  // Now and then some of the words are the addresses of structures.
  std::string layouts;
  const bool structures = dice.OneIn(3);
  for (std::uint32_t n = 0; n < words; ++n) {
    if (structures && dice.OneIn(2)) {
      const std::string name = "S" + std::to_string(n);
      const WellFormedLayout layout = MakeWellFormedLayout(dice, name);
      text += "Arg" + std::to_string(n) + "=" + layout.direction + ", " + name + ", STRUCT\r\n";
      layouts += layout.section;
      continue;
    }
    text += "Arg" + std::to_string(n) + "=in, " + std::to_string(dice.Below(100000)) + ", NUMBER\r\n";
  }
  return text + layouts;
}

// A call that reads every byte of a structure, told its size: a structure smaller than its
// layout, or a size the layout reader got wrong, faults on the guard page behind it.
std::string ReadsStructure(Dice& dice, const std::string& module, bool& binary) {
  binary = dice.OneIn(4);
  const WellFormedLayout layout = MakeWellFormedLayout(dice, "Whole");
  std::string text = "[" + SectionName(dice) + "]\r\nSilent=Yes\r\n";
  text +=
      binary ? "Source=Binary, Harmless\r\nModule=zelk_harmless.dll\r\n" : "Source=Local\r\nModule=" + module + "\r\n";
  text += std::string("Func=ReadStruct\r\nReturn=[") + kFuzzReturnProperty + "], NUMBER\r\n";
  text += "Arg0=" + layout.direction + ", Whole, STRUCT\r\nArg1=in, " + std::to_string(layout.size) + ", NUMBER\r\n";
  // The layout section before the action's now and then: order does not count.
  return dice.OneIn(4) ? layout.section + text : text + layout.section;
}

std::string Random(Dice& dice, const std::string& module) {
  std::vector<std::string> lines;
  if (dice.OneIn(8)) lines.push_back("; a comment [DLL1]");
  lines.push_back("[" + SectionName(dice) + "]");
  lines.push_back("Silent=Yes");
  // Only the harmless module, or files that do not exist: nothing else may be called.
  lines.push_back("Module=" + (dice.OneIn(6) ? std::string("no_such_module.dll") : module));
  lines.push_back("Source=" + dice.Pick(kSources));
  lines.push_back("Func=" + Function(dice));
  if (dice.OneIn(3)) lines.push_back("Convention=" + dice.Pick(kConventions));
  if (dice.OneIn(4)) lines.push_back("Success=" + dice.Pick(kSuccess));
  if (!dice.OneIn(3)) lines.push_back("Return=" + dice.Pick(kReturns));
  if (dice.OneIn(5)) lines.push_back("FailWhen=" + dice.Pick(kConditions));
  if (dice.OneIn(5)) lines.push_back("FailMessage=" + dice.Pick(kMessages));
  const std::uint32_t count = dice.Below(10);
  for (std::uint32_t n = 0; n < count; ++n) {
    // Now and then a number is skipped or said twice: the list ends at the first missing one.
    std::uint32_t number = dice.OneIn(12) ? n + 1 : n;
    lines.push_back("Arg" + std::to_string(number) + "=" + Argument(dice));
  }
  if (dice.OneIn(6)) lines.push_back("Func=" + Function(dice));  // a repeated key
  if (dice.OneIn(8)) lines.push_back("[DLL2]\r\nSource=Local");
  // Some entries trade places; the section line stays first but for the comment.
  for (std::size_t i = lines.size(); i-- > 3;)
    if (dice.OneIn(4)) std::swap(lines[i], lines[2 + dice.Below(static_cast<std::uint32_t>(i - 2))]);
  // The layouts that STRUCT arguments may name, some missing, some named like sections that
  // cannot be layouts; after the action's entries, which trade places among themselves.
  for (const std::string& name : GeneratedLayoutNames())
    if (!dice.OneIn(3)) lines.push_back(RandomLayoutSection(dice, name));
  if (dice.OneIn(10)) lines.push_back(RandomLayoutSection(dice, dice.OneIn(2) ? "DLL2" : "ProductCode"));
  std::string text;
  const char* end = dice.OneIn(6) ? "\n" : "\r\n";
  for (const std::string& line : lines) text += line + end;
  return text;
}

// A sound call whose words include STRUCT arguments naming layouts good and broken, missing
// ones and sections that cannot be layouts: the layout reader and the fields' values meet
// what the generator makes, not a fault met before them.
std::string WithLayouts(Dice& dice, const std::string& module) {
  const std::uint32_t words = 1 + dice.Below(8);
  std::string text = "[" + SectionName(dice) + "]\r\nSilent=Yes\r\nSource=Local\r\nModule=" + module + "\r\n";
  text += "Func=Take" + std::to_string(words) + "\r\n";
  if (!dice.OneIn(3)) text += std::string("Return=[") + kFuzzReturnProperty + "], NUMBER\r\n";
  for (std::uint32_t n = 0; n < words; ++n) {
    static const std::vector<std::string> kStructDirections = {"in", "out", "inout", "IN", "outin"};
    if (dice.OneIn(3))
      text += "Arg" + std::to_string(n) + "=in, " + std::to_string(dice.Below(100)) + ", NUMBER\r\n";
    else
      text += "Arg" + std::to_string(n) + "=" + dice.Pick(kStructDirections) + ", " + RandomLayoutName(dice) +
              ", STRUCT\r\n";
  }
  for (const std::string& name : GeneratedLayoutNames())
    if (!dice.OneIn(5)) text += RandomLayoutSection(dice, name);
  if (dice.OneIn(6)) text += RandomLayoutSection(dice, dice.OneIn(2) ? "DLL2" : "ProductCode");
  return text;
}

// Damage of a few bytes: flipped bits, bytes of the grammar put in or taken out, a piece twice.
void Damage(Dice& dice, std::string& bytes) {
  static const std::string kGrammar = std::string("[]=,\"'\r\n;\0 ", 11) + "\xFF\x81";
  const std::uint32_t times = 1 + dice.Below(6);
  for (std::uint32_t t = 0; t < times && !bytes.empty(); ++t) {
    const std::size_t at = dice.Below(static_cast<std::uint32_t>(bytes.size()));
    switch (dice.Below(4)) {
      case 0:
        bytes[at] = static_cast<char>(bytes[at] ^ (1u << dice.Below(8)));
        break;
      case 1:
        bytes.insert(at, 1, kGrammar[dice.Below(static_cast<std::uint32_t>(kGrammar.size()))]);
        break;
      case 2:
        bytes.erase(at, 1 + dice.Below(4));
        break;
      default:
        bytes.insert(at, bytes.substr(at, dice.Below(16)));
        break;
    }
  }
}

std::string Utf16Le(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (unsigned char c : text) {
    bytes += static_cast<char>(c);
    bytes += '\0';
  }
  return bytes;
}

}  // namespace

GeneratedAction GenerateAction(std::uint32_t seed, const std::string& harmlessModulePath) {
  Dice dice(seed);
  GeneratedAction action;
  if (dice.OneIn(4)) {
    action.wellFormed = true;
    action.bytes = dice.OneIn(6) ? ReadsStructure(dice, harmlessModulePath, action.usesBinaryRow)
                                 : WellFormed(dice, harmlessModulePath, action.usesBinaryRow);
  } else {
    action.bytes = dice.OneIn(3) ? WithLayouts(dice, harmlessModulePath) : Random(dice, harmlessModulePath);
    if (dice.OneIn(3)) Damage(dice, action.bytes);
  }
  // The same text as UTF-16 (the reader converts it): for a well-formed one the call stays the same.
  if (dice.OneIn(8)) action.bytes = Utf16Le(action.bytes);
  return action;
}
