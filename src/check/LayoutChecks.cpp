// Layout sections and the STRUCT arguments that name them, checked as the action will read
// them, at both word widths: the checker cannot know which build of the module a package
// carries, and a structure that only one width lays out wrong still fails there.
#include <cstring>
#include <set>

#include "CheckContext.h"
#include "LayoutView.h"
#include "base/FixedText.h"
#include "call/CallWords.h"
#include "call/EntryGrammar.h"
#include "call/FieldValue.h"
#include "call/StructLayout.h"
#include "installer/DescriptionKeys.h"

namespace {

// The buffer's last character is the terminating null: of 260 characters, 259 are left for the
// value.
constexpr std::size_t kLongestValue = kValueSize - 1;

struct Reference {
  std::string section;  // the call section
  std::string key;      // its Arg<n>
  std::string layout;   // the name as the argument writes it
  unsigned direction;
};

// Gathers the STRUCT arguments of the call sections in file terms: where each stands, the layout
// it names and its direction. An argument with units or with a direction that cannot be read is
// left out. An empty layout name is kept, for CheckLayouts reports it.
std::vector<Reference> StructReferences(const CheckContext& c) {
  std::vector<Reference> references;
  for (const std::string& section : c.ini.Sections()) {
    if (!IsCallSectionName(section)) continue;
    const CallSection call = ReadCallSection(c.ini, section);
    for (const std::string& key : call.argumentKeys) {
      ArgumentFields fields = ScanArgumentEntry(c.ini.Value(section, key).c_str());
      unsigned direction = 0;
      // DirectionBits stands last because it also fills direction: it runs just for a STRUCT
      // argument without units, and its result is stored only when it succeeds.
      if (std::string(fields.typeName.c_str()) != TypeName(TYPE_STRUCT) || fields.hasUnits ||
          !DirectionBits(fields.direction.c_str(), direction))
        continue;
      references.push_back({section, key, fields.value.c_str(), direction});
    }
  }
  return references;
}

// The rule of a fault that the module's layout reader finds (the compiler names a fault left out).
const Rule& RuleOf(LayoutFault fault) {
  switch (fault) {
    case LayoutFault::kUnknownFieldType:
      return rules::kFieldType;
    case LayoutFault::kBadArrayCount:
      return rules::kFieldCount;
    case LayoutFault::kBadPack:
      return rules::kLayoutPack;
    case LayoutFault::kNoFields:
    case LayoutFault::kTooManyFields:
      return rules::kLayoutFields;
    case LayoutFault::kSizeWithValue:
      return rules::kFieldValue;
    case LayoutFault::kTooLarge:
      return rules::kLayoutSize;
  }
  return rules::kLayoutFields;
}

// Pack, or the field prefix followed by digits alone, letter case ignored: Field0 and field12
// pass, Field and Field1a do not. Gaps in the numbering are not looked at here.
bool IsLayoutKey(const std::string& key) {
  if (SameIniName(key, kKeyPack)) return true;
  const std::size_t prefix = std::strlen(kKeyFieldPrefix);
  if (key.size() <= prefix || !SameIniName(key.substr(0, prefix), kKeyFieldPrefix)) return false;
  for (std::size_t i = prefix; i < key.size(); ++i)
    if (key[i] < '0' || key[i] > '9') return false;
  return true;
}

// The layout's own findings, once however many arguments name it.
void CheckLayout(CheckContext& c, const std::string& layout) {
  for (const std::string& key : c.ini.Keys(layout)) {
    // Keys outside the layout's grammar get the unknown-key finding and no length check. The
    // length comes from FullLength, since Value is already cut and could not show the excess.
    if (!IsLayoutKey(key))
      c.AtKey(rules::kUnknownKey, layout, key,
              "unknown key " + Quoted(key) + " in a layout section (Field0, Field1, ... and Pack)");
    else if (c.ini.FullLength(layout, key) > kLongestValue)
      c.AtKey(rules::kValueCut, layout, key,
              "the value has " + std::to_string(c.ini.FullLength(layout, key)) +
                  " characters: the action reads only the first " + std::to_string(kLongestValue));
  }
  StructLayout views[2];
  // Bytes in a machine word: views[0] is the 32-bit layout and views[1] the 64-bit one.
  const unsigned widths[2] = {4, 8};
  for (int i = 0; i < 2; ++i) {
    LayoutError error;
    if (!ReadDescriptionLayout(c.ini, layout, widths[i], views[i], error)) {
      // The same fault at both widths is said once; only the size can differ.
      if (i == 1 && error.fault != LayoutFault::kTooLarge) return;
      // A fault that belongs to no single key, so that error.key is empty, is reported at the
      // section instead.
      const std::string line = error.key.empty() ? "" : error.key;
      const Rule& rule = RuleOf(error.fault);
      if (line.empty())
        c.AtSection(rule, layout, error.reason + ": the action fails (message 2009)");
      else
        c.AtKey(rule, layout, line,
                error.reason + ": the action fails (message " +
                    (error.kind == LayoutError::Kind::kType ? "2002" : "2009") + ")");
      // A fault at 4 bytes leaves here before 8 is tried, so the loop below runs only when both
      // views were read whole.
      return;
    }
  }
  // Literal values are known now: checked as the action will fill them, at both widths.
  for (std::size_t n = 0; n < views[0].fields.size(); ++n) {
    // One index serves both views, so this relies on the two widths giving the same fields in the
    // same order; offsets and sizes may differ.
    for (int i = 0; i < 2; ++i) {
      const LayoutField& field = views[i].fields[n];
      if (!field.hasValue) continue;
      // A property's value is unknown until the action runs, so only its name can be checked: one
      // that is empty or all blanks is reported. The test on i keeps the second width from saying
      // it again.
      if (IsPropertyField(field)) {
        if (FieldPropertyName(field).find_first_not_of(" \t") == std::string::npos && i == 0)
          c.AtKey(rules::kFieldNoProperty, layout, field.key,
                  Quoted(field.value) + " names no property: the action fails (message 2009)");
        continue;
      }
      const FieldKind kind = field.type.kind;
      std::string text = field.value;
      std::string reason;
      bool ok = true;
      if (kind == FieldKind::kChar || kind == FieldKind::kWchar || kind == FieldKind::kStr ||
          kind == FieldKind::kWstr) {
        // Text kinds are written between delimiters, and LiteralInside puts what stands between
        // them into text. Other kinds keep the raw value, which text was set to above.
        ok = LiteralInside(field.value, text);
        // One element of a wchar array is kept for the terminating null, so a count of 10 takes at
        // most 9 characters.
        if (!ok)
          reason = "the text " + field.value + " does not stand between two delimiters";
        else if (kind == FieldKind::kWchar && text.size() > field.type.count - 1)
          ok = false,
          reason = "a text of " + std::to_string(text.size()) + " characters does not fit " + FieldTypeName(field.type);
      }
      // The three excluded kinds were judged by the text checks alone. The others, char arrays
      // among them, go through a trial encoding into a scratch buffer of the field's size; the
      // bytes are thrown away, and only the verdict and the reason are used.
      if (ok && kind != FieldKind::kWchar && kind != FieldKind::kStr && kind != FieldKind::kWstr) {
        std::vector<unsigned char> bytes(field.size);
        ok = EncodeFieldText(field.type, views[i].wordBytes, text, bytes.data(), reason);
      }
      if (!ok) {
        c.AtKey(rules::kFieldValue, layout, field.key,
                reason + (i == 1 ? " at 64 bits" : "") + ": the action fails (message 2009)");
        // Leaves the loop over the widths, not the one over the fields: a value that fails at 32
        // bits is not reported again at 64, and the next field is still checked. A finding marked
        // 64 bits therefore means that the value passed at 32.
        break;
      }
    }
  }
}

}  // namespace

// Works in two passes: first from the STRUCT arguments to the layouts they name, then over the
// sections to find layouts left unnamed. The second pass needs the names that the first collects,
// so the order matters.
void CheckLayouts(CheckContext& c) {
  const std::vector<Reference> references = StructReferences(c);
  std::set<std::string> checked;  // layouts, in lower case
  std::set<std::string> named;
  for (const Reference& reference : references) {
    if (reference.layout.empty()) {
      c.AtKey(rules::kMissingLayout, reference.section, reference.key,
              "a STRUCT argument names its layout section: the action fails (message 2009)");
      continue;
    }
    // Tested before the lookup, because a reserved section may well exist in the file and would
    // otherwise be read as a layout.
    if (IsReservedLayoutName(reference.layout)) {
      c.AtKey(rules::kLayoutReserved, reference.section, reference.key,
              "[" + reference.layout +
                  "] is an action's section or one that start-up writes, never a layout: "
                  "the action fails (message 2009)");
      continue;
    }
    const std::string layout = SectionSpelling(c.ini, reference.layout);
    if (layout.empty()) {
      c.AtKey(rules::kMissingLayout, reference.section, reference.key,
              "no layout section [" + reference.layout + "] in the description file: the action fails (message 2009)");
      continue;
    }
    // Folding A to Z gives [Rect] and [RECT] one key, so sections and references that differ in
    // case alone meet in the sets.
    std::string folded = layout;
    for (char& ch : folded) ch = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    named.insert(folded);
    // The insertion succeeds just the first time, so a layout named by three arguments is checked
    // once, while the check of the out direction below runs for each argument.
    if (checked.insert(folded).second) CheckLayout(c, layout);
    // An out structure of literals only gives nothing back.
    if (reference.direction & kDirectionOut) {
      StructLayout view;
      LayoutError error;
      // A layout that cannot be read at this width was already reported by CheckLayout, so nothing
      // is added here.
      if (!ReadDescriptionLayout(c.ini, layout, 4, view, error)) continue;
      bool anyProperty = false;
      for (const LayoutField& field : view.fields) anyProperty = anyProperty || IsPropertyField(field);
      if (!anyProperty)
        c.AtKey(rules::kLayoutWritesNothing, reference.section, reference.key,
                "an out STRUCT whose layout [" + layout + "] has no property field: nothing is written back");
    }
  }
  // Layout sections that no argument names.
  for (const std::string& section : c.ini.Sections()) {
    // Having Field0 is what marks a section as a layout: KeyLine gives 0 when the key is absent,
    // and sections without it are left alone, whatever else they hold.
    if (IsCallSectionName(section) || IsReservedLayoutName(section) || c.ini.KeyLine(section, LayoutFieldKey(0)) == 0)
      continue;
    std::string folded = section;
    for (char& ch : folded) ch = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    if (!named.count(folded))
      c.AtSection(rules::kUnusedLayout, section, "no STRUCT argument names layout section [" + section + "]");
  }
}
