#include "front/ActionExport.h"

#include <cstdio>

#include "base/FixedText.h"
#include "base/ModuleState.h"
#include "front/Dispatcher.h"
#include "front/ModuleHold.h"

UINT RunActionExport(int number, MSIHANDLE session) {
  ResetExportState();
  LongText section;
  std::snprintf(section.data(), section.Capacity(), "DLL%d", number);
  bool ranFromScript = false;
  UINT result = DispatchAction(session, section.c_str(), &ranFromScript);
  // Only immediate actions keep the module: an action of the script may run in another
  // process than clean-up, which would never give the reference back. A failed action most
  // often ends the installation before clean-up: the module goes with the installer's release,
  // as under Wine a module still loaded when the installation ends keeps the installer from
  // deleting its copy of it.
  if (result != ERROR_SUCCESS)
    ReleaseModuleHold();
  else if (!ranFromScript)
    HoldModuleForLaterActions();
  return result;
}
