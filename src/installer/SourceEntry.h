#pragma once
#include "base/FixedText.h"

// The kind and value of a Source entry, split as the scan pattern "%[^','], %s" splits it.
struct SourceEntry {
  ValueText kind;
  ValueText value;
};

SourceEntry SplitSourceEntry(const char* entry);
