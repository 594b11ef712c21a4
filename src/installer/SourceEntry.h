#pragma once
#include "base/FixedText.h"

// The kind and value of a Source entry, split as the scan pattern "%[^','], %s" splits it;
// but the value of a "BinaryDefered" entry is a path, and runs from after the comma and its
// white space to the end of the entry (white space at the end left off), so that a
// temporary folder with a blank in its name ("C:\Users\Ann Lee\...\Temp") reaches the
// action whole.
struct SourceEntry {
  ValueText kind;
  ValueText value;
};

SourceEntry SplitSourceEntry(const char* entry);
