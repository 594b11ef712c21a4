#pragma once
#include <string>
#include <vector>

#include "Description.h"
#include "call/EntryGrammar.h"
#include "call/StructLayout.h"

// A layout section of a description file read with the module's own rules (call/StructLayout.h),
// at the word width wordBytes (4: Zelk.dll, 8: Zelk64.dll).
bool ReadDescriptionLayout(const Description& ini, const std::string& section, unsigned wordBytes, StructLayout& layout,
                           LayoutError& error);
// The section's name as its header spells it, found in any letter case; empty when none.
std::string SectionSpelling(const Description& ini, const std::string& section);
// zelk-check --layout: the layout at both widths, field by field (offset and size), as a C
// programmer compares it with offsetof; false and the error's text when it cannot be laid out.
bool LayoutTable(const Description& ini, const std::string& section, std::string& text);

// The fields of the layout that a STRUCT argument names whose values are property references:
// those the action fills from their properties (an in structure) or writes back (an out one).
// A size32 field is neither, and one that names no property fails the action: neither is
// listed. None when the name is no layout section or the layout cannot be read (the layout
// checks say why). layout is the section's name as its header spells it.
struct StructProperties {
  std::string layout;
  std::vector<LayoutField> fields;
};
StructProperties PropertyFieldsOf(const Description& ini, const std::string& name);
// The same for an argument entry: the layout's property fields when it is a STRUCT, none for
// any other argument.
StructProperties PropertyFieldsOfArgument(const Description& ini, const ArgumentFields& fields);
