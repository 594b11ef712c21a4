#pragma once
#include <string>

#include "base/InstallerApi.h"

// While it lives, the installer as the module sees it answers reads of CustomActionData with
// the package's own value that the hand-over record carried (empty when the package gave
// none), and everything else as before: an in-script action's [CustomActionData] references
// see what the author meant, never start-up's record.
class PackageDataInstaller final : public InstallerApi {
 public:
  explicit PackageDataInstaller(std::string data);
  PackageDataInstaller(const PackageDataInstaller&) = delete;
  PackageDataInstaller& operator=(const PackageDataInstaller&) = delete;

  UINT GetProperty(MSIHANDLE session, const char* name, char* buffer, DWORD* size) override;
  UINT SetProperty(MSIHANDLE session, const char* name, const char* value) override {
    return next_.SetProperty(session, name, value);
  }
  UINT GetPropertyW(MSIHANDLE session, const wchar_t* name, wchar_t* buffer, DWORD* size) override;
  UINT SetPropertyW(MSIHANDLE session, const wchar_t* name, const wchar_t* value) override {
    return next_.SetPropertyW(session, name, value);
  }
  BOOL GetMode(MSIHANDLE session, MSIRUNMODE mode) override { return next_.GetMode(session, mode); }
  MSIHANDLE GetActiveDatabase(MSIHANDLE session) override { return next_.GetActiveDatabase(session); }
  UINT GetTargetPath(MSIHANDLE session, const char* folder, char* buffer, DWORD* size) override {
    return next_.GetTargetPath(session, folder, buffer, size);
  }
  INSTALLSTATE GetComponentPath(const char* product, const char* component, char* buffer, DWORD* size) override {
    return next_.GetComponentPath(product, component, buffer, size);
  }
  int ProcessMessage(MSIHANDLE session, INSTALLMESSAGE type, MSIHANDLE record) override {
    return next_.ProcessMessage(session, type, record);
  }
  UINT FormatRecord(MSIHANDLE session, MSIHANDLE record, char* buffer, DWORD* size) override {
    return next_.FormatRecord(session, record, buffer, size);
  }
  MSICONDITION EvaluateCondition(MSIHANDLE session, const char* condition) override {
    return next_.EvaluateCondition(session, condition);
  }
  UINT OpenView(MSIHANDLE database, const char* query, MSIHANDLE* view) override {
    return next_.OpenView(database, query, view);
  }
  UINT ViewExecute(MSIHANDLE view, MSIHANDLE parameters) override { return next_.ViewExecute(view, parameters); }
  UINT ViewFetch(MSIHANDLE view, MSIHANDLE* record) override { return next_.ViewFetch(view, record); }
  MSIHANDLE CreateRecord(UINT fields) override { return next_.CreateRecord(fields); }
  UINT RecordSetString(MSIHANDLE record, UINT field, const char* value) override {
    return next_.RecordSetString(record, field, value);
  }
  UINT RecordGetString(MSIHANDLE record, UINT field, char* buffer, DWORD* size) override {
    return next_.RecordGetString(record, field, buffer, size);
  }
  int RecordGetInteger(MSIHANDLE record, UINT field) override { return next_.RecordGetInteger(record, field); }
  UINT RecordReadStream(MSIHANDLE record, UINT field, char* buffer, DWORD* size) override {
    return next_.RecordReadStream(record, field, buffer, size);
  }
  UINT CloseHandle(MSIHANDLE handle) override { return next_.CloseHandle(handle); }

 private:
  std::string data_;
  std::u16string wideData_;
  InstallerApi& next_;
  Seam<InstallerApi>::Override override_;
};
