#pragma once
#include <windows.h>
#include <msi.h>

#include <set>
#include <string>
#include <vector>

#include "support/ForwardingInstaller.h"

// The real installer, watched: every handle it hands out until it is closed, the order of
// the operations, and each stream read. A few answers can be played instead of the real
// ones (a failing stream read, a component path, a target path).
class InstallerProbe : public ForwardingInstaller {
 public:
  struct StreamRead {
    DWORD asked;
    // Stays 0 for a read that failed, whatever size the call left behind.
    DWORD got;
  };

  std::set<MSIHANDLE> openHandles;
  std::vector<std::string> calls;
  std::vector<StreamRead> reads;

  // The default 0 matches no read, as the count compared with it starts at 1. With 2, the second
  // read fails and the third is real again, because a failed read is added to reads too.
  unsigned failReadNumber = 0;  // the n-th stream read (1-based) answers failReadAnswer
  UINT failReadAnswer = ERROR_FUNCTION_FAILED;

  bool playComponentPath = false;
  INSTALLSTATE componentState = INSTALLSTATE_LOCAL;
  std::string componentPath;
  std::string askedProduct;
  std::string askedComponent;

  bool playTargetPath = false;
  std::string targetPath;

  BOOL GetMode(MSIHANDLE session, MSIRUNMODE mode) override {
    calls.push_back("GetMode " + std::to_string(mode));
    return ForwardingInstaller::GetMode(session, mode);
  }
  MSIHANDLE GetActiveDatabase(MSIHANDLE session) override {
    calls.push_back("GetActiveDatabase");
    return Track(ForwardingInstaller::GetActiveDatabase(session));
  }
  UINT GetTargetPath(MSIHANDLE session, const char* folder, char* buffer, DWORD* size) override {
    calls.push_back(std::string("GetTargetPath ") + folder);
    if (!playTargetPath) return ForwardingInstaller::GetTargetPath(session, folder, buffer, size);
    return CopyOut(targetPath, buffer, size) ? ERROR_SUCCESS : ERROR_MORE_DATA;
  }
  INSTALLSTATE GetComponentPath(const char* product, const char* component, char* buffer, DWORD* size) override {
    calls.push_back("GetComponentPath");
    askedProduct = product;
    askedComponent = component;
    if (!playComponentPath) return ForwardingInstaller::GetComponentPath(product, component, buffer, size);
    return CopyOut(componentPath, buffer, size) ? componentState : INSTALLSTATE_MOREDATA;
  }
  UINT OpenView(MSIHANDLE database, const char* query, MSIHANDLE* view) override {
    calls.push_back(std::string("OpenView ") + query);
    UINT answer = ForwardingInstaller::OpenView(database, query, view);
    if (answer == ERROR_SUCCESS) Track(*view);
    return answer;
  }
  UINT ViewExecute(MSIHANDLE view, MSIHANDLE parameters) override {
    calls.push_back("ViewExecute");
    executedWithParameters = executedWithParameters || parameters != 0;
    return ForwardingInstaller::ViewExecute(view, parameters);
  }
  UINT ViewFetch(MSIHANDLE view, MSIHANDLE* record) override {
    calls.push_back("ViewFetch");
    UINT answer = ForwardingInstaller::ViewFetch(view, record);
    if (answer == ERROR_SUCCESS) Track(*record);
    return answer;
  }
  MSIHANDLE CreateRecord(UINT fields) override {
    calls.push_back("CreateRecord " + std::to_string(fields));
    return Track(ForwardingInstaller::CreateRecord(fields));
  }
  UINT RecordReadStream(MSIHANDLE record, UINT field, char* buffer, DWORD* size) override {
    calls.push_back("RecordReadStream " + std::to_string(field));
    DWORD asked = *size;
    UINT answer = reads.size() + 1 == failReadNumber
                      ? failReadAnswer
                      : ForwardingInstaller::RecordReadStream(record, field, buffer, size);
    reads.push_back({asked, answer == ERROR_SUCCESS ? *size : 0});
    return answer;
  }
  UINT CloseHandle(MSIHANDLE handle) override {
    openHandles.erase(handle);
    return ForwardingInstaller::CloseHandle(handle);
  }

  bool executedWithParameters = false;

 private:
  MSIHANDLE Track(MSIHANDLE handle) {
    if (handle) openHandles.insert(handle);
    return handle;
  }
  // On entry *size is the buffer's room including the closing zero, on return the text's length
  // without it, as the installer's own functions count. "C:\Apps" has 7 characters: room for 7 is
  // refused with the buffer untouched, room for 8 is enough.
  static bool CopyOut(const std::string& text, char* buffer, DWORD* size) {
    bool fits = text.size() < *size;
    if (fits) {
      text.copy(buffer, text.size());
      buffer[text.size()] = '\0';
    }
    *size = static_cast<DWORD>(text.size());
    return fits;
  }
};
