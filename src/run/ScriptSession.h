#pragma once
#include <windows.h>
#include <msi.h>

#include <string>

#include "base/InstallerApi.h"

// Zelk's view of an action run from the installation script, played on a package opened
// in-process: the scheduled run mode, no package database, and only the properties that
// the installer hands to such an action (CustomActionData, ProductCode, UserSID); every
// other property reads as empty. Everything else goes to the real installer. In place for
// as long as it lives. The called function's own installer calls (through MsiHandle) are
// not played: they reach the open package.
class ScriptSession final : public InstallerApi {
 public:
  explicit ScriptSession(std::string customActionData);

  UINT GetProperty(MSIHANDLE session, const char* name, char* buffer, DWORD* size) override;
  UINT SetProperty(MSIHANDLE session, const char* name, const char* value) override;
  UINT GetPropertyW(MSIHANDLE session, const wchar_t* name, wchar_t* buffer, DWORD* size) override;
  UINT SetPropertyW(MSIHANDLE session, const wchar_t* name, const wchar_t* value) override;
  BOOL GetMode(MSIHANDLE session, MSIRUNMODE mode) override;
  MSIHANDLE GetActiveDatabase(MSIHANDLE session) override;
  UINT GetTargetPath(MSIHANDLE session, const char* folder, char* buffer, DWORD* size) override;
  INSTALLSTATE GetComponentPath(const char* product, const char* component, char* buffer, DWORD* size) override;
  int ProcessMessage(MSIHANDLE session, INSTALLMESSAGE type, MSIHANDLE record) override;
  UINT FormatRecord(MSIHANDLE session, MSIHANDLE record, char* buffer, DWORD* size) override;
  MSICONDITION EvaluateCondition(MSIHANDLE session, const char* condition) override;
  UINT OpenView(MSIHANDLE database, const char* query, MSIHANDLE* view) override;
  UINT ViewExecute(MSIHANDLE view, MSIHANDLE parameters) override;
  UINT ViewFetch(MSIHANDLE view, MSIHANDLE* record) override;
  MSIHANDLE CreateRecord(UINT fields) override;
  UINT RecordSetString(MSIHANDLE record, UINT field, const char* value) override;
  UINT RecordGetString(MSIHANDLE record, UINT field, char* buffer, DWORD* size) override;
  int RecordGetInteger(MSIHANDLE record, UINT field) override;
  UINT RecordReadStream(MSIHANDLE record, UINT field, char* buffer, DWORD* size) override;
  UINT CloseHandle(MSIHANDLE handle) override;

 private:
  InstallerApi& real_;
  std::string customActionData_;
  Seam<InstallerApi>::Override override_;
};
