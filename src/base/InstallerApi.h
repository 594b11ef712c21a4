#pragma once
#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include "base/PlatformSeam.h"
#include "base/UniqueHandle.h"

// The Windows Installer operations the module uses (ANSI forms, and the wide forms of the
// property calls for wide-character arguments). The real implementation
// forwards to msi.dll; tests wrap it to play a session without a database, for example.
class InstallerApi {
 public:
  virtual ~InstallerApi() = default;

  virtual UINT GetProperty(MSIHANDLE session, const char* name, char* buffer, DWORD* size) = 0;
  virtual UINT SetProperty(MSIHANDLE session, const char* name, const char* value) = 0;
  // size counts UTF-16 units.
  virtual UINT GetPropertyW(MSIHANDLE session, const wchar_t* name, wchar_t* buffer, DWORD* size) = 0;
  virtual UINT SetPropertyW(MSIHANDLE session, const wchar_t* name, const wchar_t* value) = 0;
  virtual BOOL GetMode(MSIHANDLE session, MSIRUNMODE mode) = 0;
  virtual MSIHANDLE GetActiveDatabase(MSIHANDLE session) = 0;
  virtual UINT GetTargetPath(MSIHANDLE session, const char* folder, char* buffer, DWORD* size) = 0;
  virtual INSTALLSTATE GetComponentPath(const char* product, const char* component, char* buffer, DWORD* size) = 0;
  virtual int ProcessMessage(MSIHANDLE session, INSTALLMESSAGE type, MSIHANDLE record) = 0;
  // Field 0 of record formatted as the installer formats a set-property action's text.
  virtual UINT FormatRecord(MSIHANDLE session, MSIHANDLE record, char* buffer, DWORD* size) = 0;
  virtual MSICONDITION EvaluateCondition(MSIHANDLE session, const char* condition) = 0;

  virtual UINT OpenView(MSIHANDLE database, const char* query, MSIHANDLE* view) = 0;
  virtual UINT ViewExecute(MSIHANDLE view, MSIHANDLE parameters) = 0;
  virtual UINT ViewFetch(MSIHANDLE view, MSIHANDLE* record) = 0;
  virtual MSIHANDLE CreateRecord(UINT fields) = 0;
  virtual UINT RecordSetString(MSIHANDLE record, UINT field, const char* value) = 0;
  virtual UINT RecordGetString(MSIHANDLE record, UINT field, char* buffer, DWORD* size) = 0;
  virtual int RecordGetInteger(MSIHANDLE record, UINT field) = 0;
  virtual UINT RecordReadStream(MSIHANDLE record, UINT field, char* buffer, DWORD* size) = 0;
  virtual UINT CloseHandle(MSIHANDLE handle) = 0;

  static InstallerApi& Platform();
};

inline InstallerApi& Installer() { return Seam<InstallerApi>::Get(); }

// Closes an installer handle through the seam.
struct InstallerHandleCloser {
  void operator()(MSIHANDLE handle) const { Installer().CloseHandle(handle); }
};
// Owns one installer handle (database, view or record) and closes it on every path.
using OwnedMsiHandle = UniqueHandle<MSIHANDLE, InstallerHandleCloser>;
