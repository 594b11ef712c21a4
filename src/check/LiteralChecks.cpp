#include "LiteralChecks.h"

#include <algorithm>

#include "base/TrimBlanks.h"
#include "call/PropertyReference.h"
#include "installer/DescriptionKeys.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || IsBlank(c);
}

}  // namespace

bool HasEdgeBlank(const std::string& name) { return !name.empty() && (IsBlank(name.front()) || IsBlank(name.back())); }

bool ReportPunctuation(CheckContext& c, const std::string& section, const std::string& key, const std::string& entry,
                       int listCommas) {
  const char* fix =
      ": a value ends at the first comma or apostrophe, so the entry's type is lost; pass such a text "
      "through a property (in, [NAME], STRING with a Property row NAME holding it)";
  if (entry.find('\'') != std::string::npos) {
    c.AtKey(rules::kValuePunctuation, section, key, "the entry holds an apostrophe" + std::string(fix));
    return true;
  }
  const long commas = std::count(entry.begin(), entry.end(), ',');
  if (commas > listCommas) {
    c.AtKey(rules::kValuePunctuation, section, key,
            "the entry holds " + std::to_string(commas) + " commas where its pattern has " +
                std::to_string(listCommas) + fix);
    return true;
  }
  return false;
}

void CheckTextLiteral(CheckContext& c, const std::string& section, const std::string& key, const std::string& value) {
  if (IsPropertyReference(value.c_str())) return;
  if (value.size() >= 2 && value.front() == value.back() && !IsWordCharacter(value.front())) return;
  const std::string gets = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string();
  std::string instead = "write \"" + value + "\" for the text itself";
  if (value.size() > 2 && value.front() == '[') {
    instead += " (a property reference is the whole value: [NAME])";
  } else if (!value.empty() && value.find_first_of(" \t[]") == std::string::npos) {
    instead += ", or [" + value + "] for the property's value";
  }
  c.AtKey(rules::kLiteralDelimiters, section, key,
          Quoted(value) +
              " is a literal, whose first and last characters are delimiters that the action drops: the "
              "function gets " +
              Quoted(gets) + "; " + instead);
}

void CheckFuncBlanks(CheckContext& c, const std::string& section, const std::string& func) {
  if (!HasEdgeBlank(func)) return;
  const std::string name(TrimBlanks(func, kFieldBlanks));
  c.AtKey(rules::kFuncBlank, section, kKeyFunc,
          "Func " + Quoted(func) + " has a blank at " + (IsBlank(func.front()) ? "its start" : "its end") +
              ", which is part of the name and no export has: write Func=" + name);
}
