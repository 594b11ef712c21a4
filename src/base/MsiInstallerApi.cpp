#include "base/InstallerApi.h"

namespace {

class MsiInstaller final : public InstallerApi {
 public:
  UINT GetProperty(MSIHANDLE session, const char* name, char* buffer, DWORD* size) override {
    return MsiGetPropertyA(session, name, buffer, size);
  }
  UINT SetProperty(MSIHANDLE session, const char* name, const char* value) override {
    return MsiSetPropertyA(session, name, value);
  }
  UINT GetPropertyW(MSIHANDLE session, const wchar_t* name, wchar_t* buffer, DWORD* size) override {
    return MsiGetPropertyW(session, name, buffer, size);
  }
  UINT SetPropertyW(MSIHANDLE session, const wchar_t* name, const wchar_t* value) override {
    return MsiSetPropertyW(session, name, value);
  }
  BOOL GetMode(MSIHANDLE session, MSIRUNMODE mode) override { return MsiGetMode(session, mode); }
  MSIHANDLE GetActiveDatabase(MSIHANDLE session) override { return MsiGetActiveDatabase(session); }
  UINT GetTargetPath(MSIHANDLE session, const char* folder, char* buffer, DWORD* size) override {
    return MsiGetTargetPathA(session, folder, buffer, size);
  }
  INSTALLSTATE GetComponentPath(const char* product, const char* component, char* buffer, DWORD* size) override {
    return MsiGetComponentPathA(product, component, buffer, size);
  }
  int ProcessMessage(MSIHANDLE session, INSTALLMESSAGE type, MSIHANDLE record) override {
    return MsiProcessMessage(session, type, record);
  }
  UINT FormatRecord(MSIHANDLE session, MSIHANDLE record, char* buffer, DWORD* size) override {
    return MsiFormatRecordA(session, record, buffer, size);
  }
  MSICONDITION EvaluateCondition(MSIHANDLE session, const char* condition) override {
    return MsiEvaluateConditionA(session, condition);
  }
  UINT OpenView(MSIHANDLE database, const char* query, MSIHANDLE* view) override {
    return MsiDatabaseOpenViewA(database, query, view);
  }
  UINT ViewExecute(MSIHANDLE view, MSIHANDLE parameters) override { return MsiViewExecute(view, parameters); }
  UINT ViewFetch(MSIHANDLE view, MSIHANDLE* record) override { return MsiViewFetch(view, record); }
  MSIHANDLE CreateRecord(UINT fields) override { return MsiCreateRecord(fields); }
  UINT RecordSetString(MSIHANDLE record, UINT field, const char* value) override {
    return MsiRecordSetStringA(record, field, value);
  }
  UINT RecordGetString(MSIHANDLE record, UINT field, char* buffer, DWORD* size) override {
    return MsiRecordGetStringA(record, field, buffer, size);
  }
  int RecordGetInteger(MSIHANDLE record, UINT field) override { return MsiRecordGetInteger(record, field); }
  UINT RecordReadStream(MSIHANDLE record, UINT field, char* buffer, DWORD* size) override {
    return MsiRecordReadStream(record, field, buffer, size);
  }
  UINT CloseHandle(MSIHANDLE handle) override { return MsiCloseHandle(handle); }
};

}  // namespace

InstallerApi& InstallerApi::Platform() {
  static MsiInstaller installer;
  return installer;
}
