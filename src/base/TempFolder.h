#pragma once
#include "base/FixedText.h"

// The temporary folder, as the system gives it (with its trailing backslash), through the
// file-system seam. False, folder then empty, when the system has none or it does not fit.
bool ReadTempFolder(ValueText& folder);
