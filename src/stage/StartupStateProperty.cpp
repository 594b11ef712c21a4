#include "stage/StartupStateProperty.h"

#include <string>

#include "base/InstallerApi.h"
#include "base/WholeProperty.h"

namespace {

// The records of most packages fit: one read.
constexpr DWORD kFirstRead = 64 * 1024;

}  // namespace

bool ReadStartupState(MSIHANDLE session, StartupState& state) {
  std::string text;
  return ReadWholeProperty(session, kStartupStateProperty, text, kFirstRead) == ERROR_SUCCESS &&
         ParseStartupState(text, state);
}

bool WriteStartupState(MSIHANDLE session, const StartupState& state) {
  return Installer().SetProperty(session, kStartupStateProperty, FormatStartupState(state).c_str()) == ERROR_SUCCESS;
}

void ClearStartupState(MSIHANDLE session) { Installer().SetProperty(session, kStartupStateProperty, ""); }
