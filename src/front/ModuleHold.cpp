#include "front/ModuleHold.h"

#include <windows.h>

#include "base/FixedText.h"
#include "base/ModuleState.h"

namespace {

HMODULE g_held = nullptr;

// The note is a local atom: the process's own table, which outlives the module's unloads and
// is inherited by no process the called functions start. An atom's name has at most 255
// characters: a longer path is never noted, and the module is never held.
constexpr std::size_t kLongestAtomName = 255;

bool ModuleFileNote(FixedText<MAX_PATH + 16>& note) {
  FixedText<MAX_PATH + 1> path;
  const DWORD length = GetModuleFileNameA(ModuleInstance(), path.data(), static_cast<DWORD>(path.Capacity()));
  if (length == 0 || length >= path.Capacity()) return false;
  path.Terminate();
  note.Assign("Zelk module ");
  return note.Append(path.c_str()) && note.Length() <= kLongestAtomName;
}

}  // namespace

void HoldModuleForLaterActions() {
  if (g_held) return;
  FixedText<MAX_PATH + 16> note;
  if (!ModuleFileNote(note)) return;
  if (!FindAtomA(note.c_str())) {
    AddAtomA(note.c_str());
    return;
  }
  HMODULE self = nullptr;
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                         reinterpret_cast<LPCSTR>(&HoldModuleForLaterActions), &self))
    g_held = self;
}

void ReleaseModuleHold() {
  FixedText<MAX_PATH + 16> note;
  if (ModuleFileNote(note)) {
    if (ATOM atom = FindAtomA(note.c_str())) DeleteAtom(atom);
  }
  // The installer holds its own reference while it calls clean-up: this release never unloads
  // the code it returns to.
  if (HMODULE held = g_held) {
    g_held = nullptr;
    FreeLibrary(held);
  }
}
