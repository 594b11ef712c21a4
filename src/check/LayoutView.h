#pragma once
#include <string>

#include "Description.h"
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
