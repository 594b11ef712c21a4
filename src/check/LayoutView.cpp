#include "LayoutView.h"

#include <cstdio>

#include "CheckContext.h"
#include "PlainText.h"
#include "call/CallWords.h"
#include "call/FieldValue.h"

namespace {

class DescriptionEntries final : public LayoutEntries {
 public:
  DescriptionEntries(const Description& ini, const std::string& section) : ini_(ini), section_(section) {}
  std::string Read(const std::string& key) const override { return ini_.Value(section_, key); }

 private:
  const Description& ini_;
  const std::string& section_;
};

}  // namespace

bool ReadDescriptionLayout(const Description& ini, const std::string& section, unsigned wordBytes, StructLayout& layout,
                           LayoutError& error) {
  return ReadLayout(section, DescriptionEntries(ini, section), wordBytes, layout, error);
}

std::string SectionSpelling(const Description& ini, const std::string& section) {
  for (const std::string& name : ini.Sections())
    if (SameIniName(name, section)) return name;
  return std::string();
}

StructProperties PropertyFieldsOf(const Description& ini, const std::string& name) {
  StructProperties found;
  const std::string layout = name.empty() || IsReservedLayoutName(name) ? std::string() : SectionSpelling(ini, name);
  StructLayout view;
  LayoutError error;
  // The values are the same at both widths: one reading finds them.
  if (layout.empty() || !ReadDescriptionLayout(ini, layout, 4, view, error)) return found;
  found.layout = layout;
  for (const LayoutField& field : view.fields)
    if (field.type.kind != FieldKind::kSize32 && IsPropertyField(field) &&
        FieldPropertyName(field).find_first_not_of(" \t") != std::string::npos)
      found.fields.push_back(field);
  return found;
}

bool LayoutTable(const Description& ini, const std::string& section, std::string& text) {
  const std::string name = SectionSpelling(ini, section);
  if (name.empty() || IsReservedLayoutName(name)) {
    text = "no layout section [" + section + "] in the description file";
    return false;
  }
  StructLayout x86, x64;
  LayoutError error;
  if (!ReadDescriptionLayout(ini, name, 4, x86, error) || !ReadDescriptionLayout(ini, name, 8, x64, error)) {
    text = error.Text();
    return false;
  }
  char line[256];
  std::snprintf(line, sizeof line, "layout [%s], Pack=%u\n%-10s %-14s %10s %6s %10s %6s\n", PlainText(name).c_str(),
                x86.pack, "field", "type", "32 offset", "size", "64 offset", "size");
  text = line;
  for (std::size_t i = 0; i < x86.fields.size(); ++i) {
    const LayoutField& a = x86.fields[i];
    const LayoutField& b = x64.fields[i];
    std::snprintf(line, sizeof line, "%-10s %-14s %10zu %6zu %10zu %6zu\n", a.key.c_str(),
                  FieldTypeName(a.type).c_str(), a.offset, a.size, b.offset, b.size);
    text += line;
  }
  std::snprintf(line, sizeof line, "%-10s %-14s %10s %6zu %10s %6zu\n%-10s %-14s %10s %6zu %10s %6zu\n", "sizeof", "",
                "", x86.size, "", x64.size, "alignment", "", "", x86.alignment, "", x64.alignment);
  text += line;
  return true;
}

StructProperties PropertyFieldsOfArgument(const Description& ini, const ArgumentFields& fields) {
  if (std::string(fields.typeName.c_str()) != TypeName(TYPE_STRUCT) || fields.hasUnits) return StructProperties();
  return PropertyFieldsOf(ini, fields.value.c_str());
}
