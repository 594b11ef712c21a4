#pragma once
#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <string>

#include "front/Dispatcher.h"
#include "stage/HandoverRecord.h"

// The CustomActionData that start-up hands an action of the installation script whose
// description is the given INI text: for tests that play such an action in-process.
inline std::string HandoverRecordText(const std::string& description) {
  return FormatHandoverRecord({"", false, "", description});
}
// The same, carrying the package's own value of the action's property.
inline std::string HandoverRecordText(const std::string& description, const std::string& packageData) {
  return FormatHandoverRecord({"", true, packageData, description});
}

// Runs an export as the installer runs an action of the installation script: with the value
// of the action's property (start-up's record) as CustomActionData, which goes again after.
// The caller plays the script's run mode (ForwardingInstaller::scheduled).
inline UINT DispatchInScript(MSIHANDLE session, const char* section, const char* action) {
  std::string record;
  DWORD size = 0;
  char probe[1] = "";
  if (MsiGetPropertyA(session, action, probe, &size) == ERROR_MORE_DATA) {
    record.resize(size + 1);
    size = static_cast<DWORD>(record.size());
    MsiGetPropertyA(session, action, &record[0], &size);
    record.resize(size);
  }
  MsiSetPropertyA(session, "CustomActionData", record.c_str());
  UINT result = DispatchAction(session, section);
  MsiSetPropertyA(session, "CustomActionData", "");
  return result;
}
