#include "WindowsApiTable.h"

#include <charconv>
#include <fstream>
#include <iterator>

namespace {

constexpr std::string_view kFormatLine = "zelk-windows-api 2";

// Which width of an entry is read: the entry's widths, and this one's place among "A/B" pairs.
struct WidthPick {
  bool both;  // the entry is for 32 and 64 bits: a column may hold "A/B"
  bool sixtyFour;
};

// The part of a column for the width: B of "A/B" at 64 bits of an entry for both; the column
// itself when it holds no pair. False for a pair in an entry of one width, or a broken pair.
bool Pick(std::string_view column, WidthPick width, std::string_view& part) {
  const std::size_t slash = column.find('/');
  if (slash == std::string_view::npos) {
    part = column;
    return true;
  }
  if (!width.both || slash == 0 || slash + 1 == column.size() || column.find('/', slash + 1) != std::string_view::npos)
    return false;
  part = width.sixtyFour ? column.substr(slash + 1) : column.substr(0, slash);
  return true;
}

// The text split at each separator; the last piece runs to the end.
std::vector<std::string_view> Split(std::string_view text, char separator, std::size_t maxPieces) {
  std::vector<std::string_view> pieces;
  while (pieces.size() + 1 < maxPieces) {
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) break;
    pieces.push_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  pieces.push_back(text);
  return pieces;
}

bool ParseNumber(std::string_view text, unsigned& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// A number, or the width's number of a pair "A/B".
bool ParseNumberOf(std::string_view text, WidthPick width, unsigned& number) {
  std::string_view part;
  return Pick(text, width, part) && ParseNumber(part, number);
}

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return folded;
}

std::string NameOrEmpty(std::string_view name) { return name == "-" ? std::string() : std::string(name); }

// "SIZE TYPE NAME SPELLING" of a result or parameter; "OFFSET SIZE TYPE NAME" of a field.
bool ParseValue(std::string_view column, bool isField, WidthPick width, ApiValue& value, std::string& reason) {
  const std::vector<std::string_view> words = Split(column, ' ', 4);
  if (words.size() != 4) {
    reason = "'" + std::string(column) + "' is not " + (isField ? "OFFSET SIZE TYPE NAME" : "SIZE TYPE NAME SPELLING");
    return false;
  }
  const std::size_t type = isField ? 2 : 1;
  if (isField ? !ParseNumberOf(words[0], width, value.offset) || !ParseNumberOf(words[1], width, value.size)
              : !ParseNumberOf(words[0], width, value.size)) {
    reason = "'" + std::string(column) + "' has no number where its offset or size belongs";
    return false;
  }
  if (!ParseApiType(words[type], value.type, reason)) return false;
  value.name = NameOrEmpty(words[type + 1]);
  if (!isField) value.spelling = std::string(words[3]);
  return true;
}

bool ParseConvention(std::string_view word, ApiConvention& convention) {
  struct Name {
    std::string_view word;
    ApiConvention convention;
  };
  static constexpr Name kNames[] = {{"cdecl", ApiConvention::Cdecl},
                                    {"stdcall", ApiConvention::Stdcall},
                                    {"fastcall", ApiConvention::Fastcall},
                                    {"thiscall", ApiConvention::Thiscall},
                                    {"vectorcall", ApiConvention::Vectorcall},
                                    {"win64", ApiConvention::Win64},
                                    {"other", ApiConvention::Other}};
  for (const Name& name : kNames)
    if (word == name.word) {
      convention = name.convention;
      return true;
    }
  return false;
}

bool ParseArity(std::string_view word, ApiArity& arity) {
  if (word == "fixed")
    arity = ApiArity::Fixed;
  else if (word == "variadic")
    arity = ApiArity::Variadic;
  else if (word == "unprototyped")
    arity = ApiArity::Unprototyped;
  else
    return false;
  return true;
}

// The DLLs of a function: names separated by commas, none empty.
bool ParseDlls(std::string_view column, std::vector<std::string>& dlls) {
  for (std::string_view dll : Split(column, ',', std::string_view::npos)) {
    if (dll.empty()) return false;
    dlls.emplace_back(dll);
  }
  return true;
}

// F WIDTHS NAME DLLS CONVENTION ARITY HEADER RESULT PARAMETER...
bool ParsePrototype(const std::vector<std::string_view>& columns, WidthPick width, ApiPrototype& prototype,
                    std::string& reason) {
  if (columns.size() < 8) {
    reason = "a function's line has " + std::to_string(columns.size()) + " columns, not 8 or more";
    return false;
  }
  if (!ParseDlls(columns[3], prototype.dlls)) {
    reason = "no list of DLLs: '" + std::string(columns[3]) + "'";
    return false;
  }
  std::string_view convention;
  if (!Pick(columns[4], width, convention) || !ParseConvention(convention, prototype.convention)) {
    reason = "no calling convention: '" + std::string(columns[4]) + "'";
    return false;
  }
  if (!ParseArity(columns[5], prototype.arity)) {
    reason = "neither fixed, variadic nor unprototyped: '" + std::string(columns[5]) + "'";
    return false;
  }
  prototype.header = std::string(columns[6]);
  if (!ParseValue(columns[7], false, width, prototype.result, reason)) return false;
  prototype.parameters.resize(columns.size() - 8);
  for (std::size_t i = 8; i < columns.size(); ++i)
    if (!ParseValue(columns[i], false, width, prototype.parameters[i - 8], reason)) return false;
  return true;
}

// S WIDTHS NAME KIND SIZE ALIGNMENT HEADER FIELD...
bool ParseStructure(const std::vector<std::string_view>& columns, WidthPick width, ApiStructure& structure,
                    std::string& reason) {
  if (columns.size() < 7) {
    reason = "a structure's line has " + std::to_string(columns.size()) + " columns, not 7 or more";
    return false;
  }
  if (columns[3] != "struct" && columns[3] != "union") {
    reason = "neither struct nor union: '" + std::string(columns[3]) + "'";
    return false;
  }
  structure.isUnion = columns[3] == "union";
  if (!ParseNumberOf(columns[4], width, structure.size) || !ParseNumberOf(columns[5], width, structure.alignment)) {
    reason = "a structure's size and alignment are no numbers";
    return false;
  }
  structure.header = std::string(columns[6]);
  structure.fields.resize(columns.size() - 7);
  for (std::size_t i = 7; i < columns.size(); ++i) {
    ApiValue& field = structure.fields[i - 7];
    if (!ParseValue(columns[i], true, width, field, reason)) return false;
    if (field.offset + field.size > structure.size) {
      reason = "field " + field.name + " ends past the structure's " + std::to_string(structure.size) + " bytes";
      return false;
    }
  }
  return true;
}

}  // namespace

bool CWindowsApiTable::Read(std::string_view text, std::string& error) {
  for (Width& width : widths_) width = Width();
  bool formatSeen = false;
  std::size_t lineNumber = 0;
  std::string reason;
  std::map<std::string, std::size_t> aliasLines;  // "BITS NAME" -> its line, for an error
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const auto fail = [&](const std::string& why) {
      for (Width& width : widths_) width = Width();
      error = "line " + std::to_string(lineNumber) + ": " + why;
      return false;
    };
    if (!formatSeen) {
      if (line != kFormatLine)
        return fail("not a Windows API table: the first line is not '" + std::string(kFormatLine) + "'");
      formatSeen = true;
      continue;
    }
    const std::vector<std::string_view> columns = Split(line, '\t', std::string_view::npos);
    if (columns.size() < 4 || columns[0].size() != 1)
      return fail("no entry: '" + std::string(line.substr(0, 60)) + "'");
    const std::string widths(columns[1]);
    const bool both = widths == "32,64";
    if (!both && widths != "32" && widths != "64") return fail("no widths of 32, 64 or 32,64 bits: '" + widths + "'");
    const std::string name(columns[2]);
    for (int i = 0; i < 2; ++i) {
      if (!both && widths != (i == 0 ? "32" : "64")) continue;
      Width& width = widths_[i];
      const WidthPick pick{both, i == 1};
      const std::string bits = i == 0 ? "32" : "64";
      const std::string twice = name + " is in the table twice at " + bits + " bits";
      switch (columns[0].front()) {
        case 'F': {
          ApiPrototype prototype;
          prototype.name = name;
          if (!ParsePrototype(columns, pick, prototype, reason)) return fail(name + ": " + reason);
          if (!width.functions.emplace(name, std::move(prototype)).second) return fail(twice);
          break;
        }
        case 'S': {
          ApiStructure structure;
          structure.name = name;
          if (!ParseStructure(columns, pick, structure, reason)) return fail(name + ": " + reason);
          if (!width.structures.emplace(name, std::move(structure)).second) return fail(twice);
          break;
        }
        case 'A':
          if (columns.size() != 4) return fail(name + ": a typedef's line has 4 columns");
          if (!width.aliases.emplace(name, std::string(columns[3])).second) return fail(twice);
          aliasLines[bits + " " + name] = lineNumber;
          break;
        default:
          return fail("no entry of the kinds F, S, A: '" + std::string(columns[0]) + "'");
      }
    }
  }
  if (!formatSeen) {
    error = "not a Windows API table: it is empty";
    return false;
  }
  for (std::size_t i = 0; i < 2; ++i)
    for (const auto& [name, tag] : widths_[i].aliases)
      if (widths_[i].structures.count(tag) == 0) {
        const std::size_t line = aliasLines[(i == 0 ? "32 " : "64 ") + name];
        error =
            "line " + std::to_string(line) + ": " + name + " names " + tag + ", a structure the table does not have";
        for (Width& width : widths_) width = Width();
        return false;
      }
  for (Width& width : widths_)
    for (const auto& [name, prototype] : width.functions)
      width.functionsByFoldedName.emplace(FoldedName(name), &prototype);
  return true;
}

const CWindowsApiTable::Width* CWindowsApiTable::WidthOf(unsigned bits) const {
  return bits == 32 ? &widths_[0] : bits == 64 ? &widths_[1] : nullptr;
}

const ApiPrototype* CWindowsApiTable::Function(unsigned bits, std::string_view name) const {
  const Width* width = WidthOf(bits);
  if (!width) return nullptr;
  const auto found = width->functions.find(name);
  return found == width->functions.end() ? nullptr : &found->second;
}

std::vector<const ApiPrototype*> CWindowsApiTable::FunctionsIgnoringCase(unsigned bits, std::string_view name) const {
  std::vector<const ApiPrototype*> found;
  const Width* width = WidthOf(bits);
  if (!width) return found;
  const auto [first, last] = width->functionsByFoldedName.equal_range(FoldedName(name));
  for (auto it = first; it != last; ++it) found.push_back(it->second);
  return found;
}

const ApiStructure* CWindowsApiTable::Structure(unsigned bits, std::string_view name) const {
  const Width* width = WidthOf(bits);
  if (!width) return nullptr;
  auto found = width->structures.find(name);
  if (found == width->structures.end()) {
    // Tags and typedef names are apart in C: a tag of this name comes first.
    const auto alias = width->aliases.find(name);
    if (alias == width->aliases.end()) return nullptr;
    found = width->structures.find(alias->second);
  }
  return found == width->structures.end() ? nullptr : &found->second;
}

std::string CWindowsApiTable::StructureName(unsigned bits, std::string_view tag) const {
  const Width* width = WidthOf(bits);
  std::string best(tag);
  bool found = false;
  if (!width) return best;
  for (const auto& [name, aliased] : width->aliases) {
    if (aliased != tag) continue;
    if (!found || name.size() < best.size()) best = name;  // the map's order breaks ties
    found = true;
  }
  return best;
}

std::size_t CWindowsApiTable::FunctionCount(unsigned bits) const {
  const Width* width = WidthOf(bits);
  return width ? width->functions.size() : 0;
}

std::vector<std::string> CWindowsApiTable::FunctionNames(unsigned bits) const {
  std::vector<std::string> names;
  if (const Width* width = WidthOf(bits))
    for (const auto& [name, prototype] : width->functions) names.push_back(name);
  return names;
}

bool LoadWindowsApiTable(const std::string& path, CWindowsApiTable& table, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": cannot be read";
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (table.Read(text, error)) return true;
  error = path + ": " + error;
  return false;
}
