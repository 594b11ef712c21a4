#pragma once
#include <string>
#include <vector>

#include "image/PeExports.h"

// The byte count of a stdcall (Func@12, _Func@12) or fastcall (@Func@8) decoration; false
// for a name without one.
bool DecorationByteCount(const std::string& name, unsigned& bytes);

// The name without a leading '_' or '@' and without a trailing "@digits".
std::string UndecoratedName(const std::string& name);

// The named exports that are not `wanted` itself but differ from it only in letter case or
// decoration (AddNumbers for addnumbers, _AddNumbers@8 for AddNumbers): what a caller that
// misses an export shows as "did you mean".
std::vector<const PeExport*> SimilarExports(const PeExportTable& table, const std::string& wanted);
