#pragma once
#include <string>
#include <vector>

#include "base/InstallerApi.h"

// The real installer, with switches that play what a test cannot get from a package opened
// in-process: an action run from the installation script (scheduled mode, no database),
// and a record of the messages sent to the log. Installed while it lives.
class ForwardingInstaller : public InstallerApi {
 public:
  ForwardingInstaller() : real_(InstallerApi::Platform()), override_(*this) {}

  bool scheduled = false;    // MsiGetMode(MSIRUNMODE_SCHEDULED) answers TRUE
  bool rollback = false;     // MsiGetMode(MSIRUNMODE_ROLLBACK) answers TRUE
  bool noDatabase = false;   // MsiGetActiveDatabase answers 0
  UINT failSetProperty = 0;  // non-zero: every MsiSetProperty answers it
  // Every line of the INSTALLMESSAGE_INFO records as the installer formats them for its log.
  std::vector<std::string> infoMessages;
  // The lines of field 1 of the same records: the plain text, for a UI handler that reads fields.
  std::vector<std::string> infoPlainFields;
  // The number of INSTALLMESSAGE_INFO records sent.
  std::size_t infoRecords = 0;

  UINT GetProperty(MSIHANDLE session, const char* name, char* buffer, DWORD* size) override {
    return real_.GetProperty(session, name, buffer, size);
  }
  UINT SetProperty(MSIHANDLE session, const char* name, const char* value) override {
    if (failSetProperty) return failSetProperty;
    return real_.SetProperty(session, name, value);
  }
  UINT GetPropertyW(MSIHANDLE session, const wchar_t* name, wchar_t* buffer, DWORD* size) override {
    return real_.GetPropertyW(session, name, buffer, size);
  }
  UINT SetPropertyW(MSIHANDLE session, const wchar_t* name, const wchar_t* value) override {
    if (failSetProperty) return failSetProperty;
    return real_.SetPropertyW(session, name, value);
  }
  BOOL GetMode(MSIHANDLE session, MSIRUNMODE mode) override {
    if (mode == MSIRUNMODE_SCHEDULED && scheduled) return TRUE;
    if (mode == MSIRUNMODE_ROLLBACK && rollback) return TRUE;
    return real_.GetMode(session, mode);
  }
  MSIHANDLE GetActiveDatabase(MSIHANDLE session) override { return noDatabase ? 0 : real_.GetActiveDatabase(session); }
  UINT GetTargetPath(MSIHANDLE session, const char* folder, char* buffer, DWORD* size) override {
    return real_.GetTargetPath(session, folder, buffer, size);
  }
  INSTALLSTATE GetComponentPath(const char* product, const char* component, char* buffer, DWORD* size) override {
    return real_.GetComponentPath(product, component, buffer, size);
  }
  int ProcessMessage(MSIHANDLE session, INSTALLMESSAGE type, MSIHANDLE record) override {
    if (type == INSTALLMESSAGE_INFO) {
      ++infoRecords;
      AppendLines(infoMessages,
                  [&](char* buffer, DWORD* size) { return MsiFormatRecordA(session, record, buffer, size); });
      AppendLines(infoPlainFields,
                  [&](char* buffer, DWORD* size) { return MsiRecordGetStringA(record, 1, buffer, size); });
    }
    return real_.ProcessMessage(session, type, record);
  }
  UINT FormatRecord(MSIHANDLE session, MSIHANDLE record, char* buffer, DWORD* size) override {
    return real_.FormatRecord(session, record, buffer, size);
  }
  MSICONDITION EvaluateCondition(MSIHANDLE session, const char* condition) override {
    return real_.EvaluateCondition(session, condition);
  }
  UINT OpenView(MSIHANDLE database, const char* query, MSIHANDLE* view) override {
    return real_.OpenView(database, query, view);
  }
  UINT ViewExecute(MSIHANDLE view, MSIHANDLE parameters) override { return real_.ViewExecute(view, parameters); }
  UINT ViewFetch(MSIHANDLE view, MSIHANDLE* record) override { return real_.ViewFetch(view, record); }
  MSIHANDLE CreateRecord(UINT fields) override { return real_.CreateRecord(fields); }
  UINT RecordSetString(MSIHANDLE record, UINT field, const char* value) override {
    return real_.RecordSetString(record, field, value);
  }
  UINT RecordGetString(MSIHANDLE record, UINT field, char* buffer, DWORD* size) override {
    return real_.RecordGetString(record, field, buffer, size);
  }
  int RecordGetInteger(MSIHANDLE record, UINT field) override { return real_.RecordGetInteger(record, field); }
  UINT RecordReadStream(MSIHANDLE record, UINT field, char* buffer, DWORD* size) override {
    return real_.RecordReadStream(record, field, buffer, size);
  }
  UINT CloseHandle(MSIHANDLE handle) override { return real_.CloseHandle(handle); }

 private:
  // The text that read(buffer, size) gives, split at its CR LF line breaks.
  template <class Read>
  static void AppendLines(std::vector<std::string>& lines, Read read) {
    DWORD size = 0;
    char none[1] = "";
    read(none, &size);
    std::string text(size + 1, '\0');
    size = static_cast<DWORD>(text.size());
    if (read(&text[0], &size) != ERROR_SUCCESS) return;
    text.resize(size);
    for (std::size_t start = 0;;) {
      std::size_t end = text.find("\r\n", start);
      lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 2;
    }
  }

  InstallerApi& real_;
  Seam<InstallerApi>::Override override_;
};
