#pragma once
#include "base/FixedText.h"

// Fields of a Return entry, read as the scan pattern "%[^','], %s" reads them.
struct ReturnFields {
  ValueText property;
  ValueText type;
};
// Fields of an argument entry, read as "%[^','], %[^','], %s" reads them.
struct ArgumentFields {
  ValueText direction;  // kept whole, so that an unknown word is named as written
  ValueText value;
  ValueText type;
};

ReturnFields ScanReturnEntry(const char* entry);
ArgumentFields ScanArgumentEntry(const char* entry);
