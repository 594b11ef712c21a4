#include "base/ModuleState.h"

namespace {
HINSTANCE g_instance = nullptr;
bool g_silent = false;
}  // namespace

HINSTANCE ModuleInstance() { return g_instance ? g_instance : GetModuleHandleA(nullptr); }
void SetModuleInstance(HINSTANCE instance) { g_instance = instance; }

bool IsSilent() { return g_silent; }
void SetSilent() { g_silent = true; }
void ResetExportState() { g_silent = false; }
void ResetSilentForTests() { g_silent = false; }
