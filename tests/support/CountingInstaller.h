#pragma once
#include <map>
#include <string>

#include "base/InstallerApi.h"

// Counts every call that passes the installer seam, each named by its operation and what it
// asks for ("GetProperty ProductCode", "GetMode SCHEDULED", "ProcessMessage INFO"): under an
// installer each one is a call into msi.dll, from an action server a round trip to another
// process. Forwards to the seam that was in place when it was made (the real installer, or a
// test's wrapper of it) and is in place itself while it lives.
class CountingInstaller : public InstallerApi {
 public:
  CountingInstaller() : next_(Installer()), override_(*this) {}

  std::map<std::string, int> calls;
  void Clear() { calls.clear(); }

  UINT GetProperty(MSIHANDLE session, const char* name, char* buffer, DWORD* size) override {
    Count("GetProperty", name);
    return next_.GetProperty(session, name, buffer, size);
  }
  UINT SetProperty(MSIHANDLE session, const char* name, const char* value) override {
    Count("SetProperty", name);
    return next_.SetProperty(session, name, value);
  }
  UINT GetPropertyW(MSIHANDLE session, const wchar_t* name, wchar_t* buffer, DWORD* size) override {
    Count("GetPropertyW", Narrow(name).c_str());
    return next_.GetPropertyW(session, name, buffer, size);
  }
  UINT SetPropertyW(MSIHANDLE session, const wchar_t* name, const wchar_t* value) override {
    Count("SetPropertyW", Narrow(name).c_str());
    return next_.SetPropertyW(session, name, value);
  }
  BOOL GetMode(MSIHANDLE session, MSIRUNMODE mode) override {
    Count("GetMode", ModeName(mode).c_str());
    return next_.GetMode(session, mode);
  }
  MSIHANDLE GetActiveDatabase(MSIHANDLE session) override {
    Count("GetActiveDatabase", nullptr);
    return next_.GetActiveDatabase(session);
  }
  UINT GetTargetPath(MSIHANDLE session, const char* folder, char* buffer, DWORD* size) override {
    Count("GetTargetPath", folder);
    return next_.GetTargetPath(session, folder, buffer, size);
  }
  INSTALLSTATE GetComponentPath(const char* product, const char* component, char* buffer, DWORD* size) override {
    Count("GetComponentPath", nullptr);
    return next_.GetComponentPath(product, component, buffer, size);
  }
  int ProcessMessage(MSIHANDLE session, INSTALLMESSAGE type, MSIHANDLE record) override {
    Count("ProcessMessage", type == INSTALLMESSAGE_INFO ? "INFO" : std::to_string(type >> 24).c_str());
    return next_.ProcessMessage(session, type, record);
  }
  UINT FormatRecord(MSIHANDLE session, MSIHANDLE record, char* buffer, DWORD* size) override {
    Count("FormatRecord", nullptr);
    return next_.FormatRecord(session, record, buffer, size);
  }
  MSICONDITION EvaluateCondition(MSIHANDLE session, const char* condition) override {
    Count("EvaluateCondition", nullptr);
    return next_.EvaluateCondition(session, condition);
  }
  UINT OpenView(MSIHANDLE database, const char* query, MSIHANDLE* view) override {
    Count("OpenView", TableOf(query).c_str());
    return next_.OpenView(database, query, view);
  }
  UINT ViewExecute(MSIHANDLE view, MSIHANDLE parameters) override {
    Count("ViewExecute", nullptr);
    return next_.ViewExecute(view, parameters);
  }
  UINT ViewFetch(MSIHANDLE view, MSIHANDLE* record) override {
    Count("ViewFetch", nullptr);
    return next_.ViewFetch(view, record);
  }
  MSIHANDLE CreateRecord(UINT fields) override {
    Count("CreateRecord", nullptr);
    return next_.CreateRecord(fields);
  }
  UINT RecordSetString(MSIHANDLE record, UINT field, const char* value) override {
    Count("RecordSetString", std::to_string(field).c_str());
    return next_.RecordSetString(record, field, value);
  }
  UINT RecordGetString(MSIHANDLE record, UINT field, char* buffer, DWORD* size) override {
    Count("RecordGetString", std::to_string(field).c_str());
    return next_.RecordGetString(record, field, buffer, size);
  }
  int RecordGetInteger(MSIHANDLE record, UINT field) override {
    Count("RecordGetInteger", std::to_string(field).c_str());
    return next_.RecordGetInteger(record, field);
  }
  UINT RecordReadStream(MSIHANDLE record, UINT field, char* buffer, DWORD* size) override {
    Count("RecordReadStream", nullptr);
    return next_.RecordReadStream(record, field, buffer, size);
  }
  UINT CloseHandle(MSIHANDLE handle) override {
    Count("CloseHandle", nullptr);
    return next_.CloseHandle(handle);
  }

 private:
  void Count(const char* operation, const char* what) {
    std::string name = operation;
    if (what) name += std::string(" ") + what;
    ++calls[name];
  }
  static std::string Narrow(const wchar_t* text) {
    std::string narrow;
    for (const wchar_t* c = text; c && *c; ++c) narrow += *c < 0x80 ? static_cast<char>(*c) : '?';
    return narrow;
  }
  static std::string ModeName(MSIRUNMODE mode) {
    switch (mode) {
      case MSIRUNMODE_SCHEDULED:
        return "SCHEDULED";
      case MSIRUNMODE_ROLLBACK:
        return "ROLLBACK";
      case MSIRUNMODE_COMMIT:
        return "COMMIT";
      default:
        return std::to_string(mode);
    }
  }
  // The table a query reads ("FROM `Binary`"), which tells the queries of an action apart.
  static std::string TableOf(const char* query) {
    std::string text = query ? query : "";
    std::size_t from = text.find("FROM `");
    if (from == std::string::npos) return text;
    from += 6;
    return text.substr(from, text.find('`', from) - from);
  }

  InstallerApi& next_;
  Seam<InstallerApi>::Override override_;
};
