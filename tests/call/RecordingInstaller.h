#pragma once
#include <map>
#include <string>
#include <vector>

#include "installer/InstallerApi.h"

// Wraps the real installer while it lives: every property read and write goes through to the
// session and is recorded by name; a write to a name listed in refusals is answered with
// that error instead and does not reach the session.
class RecordingInstaller final : public InstallerApi {
 public:
  RecordingInstaller() : real_(InstallerApi::Platform()), override_(*this) {}

  UINT GetProperty(MSIHANDLE session, const char* name, char* buffer, DWORD* size) override {
    reads.push_back(name);
    return real_.GetProperty(session, name, buffer, size);
  }
  UINT SetProperty(MSIHANDLE session, const char* name, const char* value) override {
    writes.push_back(name);
    auto refusal = refusals.find(name);
    if (refusal != refusals.end()) return refusal->second;
    return real_.SetProperty(session, name, value);
  }

  BOOL GetMode(MSIHANDLE session, MSIRUNMODE mode) override { return real_.GetMode(session, mode); }
  MSIHANDLE GetActiveDatabase(MSIHANDLE session) override { return real_.GetActiveDatabase(session); }
  UINT GetTargetPath(MSIHANDLE session, const char* folder, char* buffer, DWORD* size) override {
    return real_.GetTargetPath(session, folder, buffer, size);
  }
  INSTALLSTATE GetComponentPath(const char* product, const char* component, char* buffer,
                                DWORD* size) override {
    return real_.GetComponentPath(product, component, buffer, size);
  }
  int ProcessMessage(MSIHANDLE session, INSTALLMESSAGE type, MSIHANDLE record) override {
    return real_.ProcessMessage(session, type, record);
  }
  UINT OpenView(MSIHANDLE database, const char* query, MSIHANDLE* view) override {
    return real_.OpenView(database, query, view);
  }
  UINT ViewExecute(MSIHANDLE view, MSIHANDLE parameters) override {
    return real_.ViewExecute(view, parameters);
  }
  UINT ViewFetch(MSIHANDLE view, MSIHANDLE* record) override { return real_.ViewFetch(view, record); }
  MSIHANDLE CreateRecord(UINT fields) override { return real_.CreateRecord(fields); }
  UINT RecordSetString(MSIHANDLE record, UINT field, const char* value) override {
    return real_.RecordSetString(record, field, value);
  }
  UINT RecordGetString(MSIHANDLE record, UINT field, char* buffer, DWORD* size) override {
    return real_.RecordGetString(record, field, buffer, size);
  }
  int RecordGetInteger(MSIHANDLE record, UINT field) override {
    return real_.RecordGetInteger(record, field);
  }
  UINT RecordReadStream(MSIHANDLE record, UINT field, char* buffer, DWORD* size) override {
    return real_.RecordReadStream(record, field, buffer, size);
  }
  UINT CloseHandle(MSIHANDLE handle) override { return real_.CloseHandle(handle); }

  std::vector<std::string> reads;   // property names, in order
  std::vector<std::string> writes;  // property names, in order (refused ones included)
  std::map<std::string, UINT> refusals;

 private:
  InstallerApi& real_;
  Seam<InstallerApi>::Override override_;
};
