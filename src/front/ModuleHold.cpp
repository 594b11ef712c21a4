#include "front/ModuleHold.h"

#include <windows.h>

#include "base/FixedText.h"
#include "base/ModuleState.h"
#include "installer/LeftBehindCopies.h"

namespace {

// No owner object: its destructor would run at the module's own unload, inside the loader.
HMODULE g_held = nullptr;

// The note is a local atom: the process's own table, which outlives the module's unloads and
// is inherited by no process the called functions start. An atom's name has at most 255
// characters: a longer path is never noted, and the module is never held.
constexpr std::size_t kLongestAtomName = 255;

using ModulePath = FixedText<MAX_PATH + 1>;

bool OwnFile(ModulePath& path) {
  const DWORD length = GetModuleFileNameA(ModuleInstance(), path.data(), static_cast<DWORD>(path.Capacity()));
  if (length == 0 || length >= path.Capacity()) return false;
  path.Terminate();
  return true;
}

bool ModuleFileNote(const ModulePath& path, FixedText<MAX_PATH + 16>& note) {
  note.Assign("Zelk module ");
  return note.Append(path.c_str()) && note.Length() <= kLongestAtomName;
}

}  // namespace

void HoldModuleForLaterActions() {
  if (g_held) return;
  ModulePath path;
  FixedText<MAX_PATH + 16> note;
  if (!OwnFile(path) || !ModuleFileNote(path, note)) return;
  if (!FindAtomA(note.c_str())) {
    AddAtomA(note.c_str());
    return;
  }
  HMODULE self = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&HoldModuleForLaterActions),
                          &self))
    return;
  g_held = self;
  // Should the installation end before the reference goes back, the installer's copy of the
  // module stays in use until its process ends, and then in the temporary folder: listed, the
  // next start-up deletes it. A module outside the temporary folder is not listed.
  RememberLeftBehindCopy(path.c_str());
}

void ReleaseModuleHold() {
  ModulePath path;
  FixedText<MAX_PATH + 16> note;
  if (OwnFile(path) && ModuleFileNote(path, note)) {
    if (ATOM atom = FindAtomA(note.c_str())) DeleteAtom(atom);
  }
  // The installer holds its own reference while it calls clean-up: this release never unloads
  // the code it returns to.
  if (HMODULE held = g_held) {
    g_held = nullptr;
    ForgetLeftBehindCopy(path.c_str());
    FreeLibrary(held);
  }
}
