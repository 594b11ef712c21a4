/*
 * Follows one row through the installer's query calls and swaps its stream for a text held in
 * memory. OpenView notes views on the Binary table, ViewExecute picks those run for the
 * description's row, ViewFetch notes their records, and RecordReadStream serves those. Every call
 * but that last read still reaches the real installer, so the row must exist in the package.
 */
#pragma once
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "support/ForwardingInstaller.h"

// The real installer, except that the package's Binary row Dll_.ini reads as the given
// bytes: one fixture package then carries any description file a test writes.
class ServedDescription : public ForwardingInstaller {
 public:
  explicit ServedDescription(std::string description) : description_(std::move(description)) {}

  UINT OpenView(MSIHANDLE database, const char* query, MSIHANDLE* view) override {
    UINT answer = ForwardingInstaller::OpenView(database, query, view);
    if (answer == ERROR_SUCCESS && std::strstr(query, "FROM `Binary`")) binaryViews_.insert(*view);
    return answer;
  }
  UINT ViewExecute(MSIHANDLE view, MSIHANDLE parameters) override {
    char row[64] = "";
    DWORD size = sizeof row;
    // The row's name arrives as field 1 of the parameter record, not in the query text.
    if (binaryViews_.count(view) && parameters &&
        ForwardingInstaller::RecordGetString(parameters, 1, row, &size) == ERROR_SUCCESS &&
        std::strcmp(row, "Dll_.ini") == 0)
      descriptionViews_.insert(view);
    return ForwardingInstaller::ViewExecute(view, parameters);
  }
  UINT ViewFetch(MSIHANDLE view, MSIHANDLE* record) override {
    UINT answer = ForwardingInstaller::ViewFetch(view, record);
    // A newly fetched record starts reading at byte 0.
    if (answer == ERROR_SUCCESS && descriptionViews_.count(view)) descriptionRecords_[*record] = 0;
    return answer;
  }
  UINT RecordReadStream(MSIHANDLE record, UINT field, char* buffer, DWORD* size) override {
    auto served = descriptionRecords_.find(record);
    if (served == descriptionRecords_.end()) return ForwardingInstaller::RecordReadStream(record, field, buffer, size);
    std::size_t& offset = served->second;
    // Serves what is left, at most *size bytes: 10 bytes read through a buffer of 4 come as 4, 4,
    // 2 and then 0, the zero marking the end.
    std::size_t count = std::min<std::size_t>(*size, description_.size() - offset);
    std::memcpy(buffer, description_.data() + offset, count);
    offset += count;
    *size = static_cast<DWORD>(count);
    return ERROR_SUCCESS;
  }
  UINT CloseHandle(MSIHANDLE handle) override {
    // Forgets the number in all three collections, so a later handle with the same value isn't
    // mistaken for this one; erasing an absent key does nothing.
    binaryViews_.erase(handle);
    descriptionViews_.erase(handle);
    descriptionRecords_.erase(handle);
    return ForwardingInstaller::CloseHandle(handle);
  }

 private:
  std::string description_;
  std::set<MSIHANDLE> binaryViews_;
  std::set<MSIHANDLE> descriptionViews_;
  std::map<MSIHANDLE, std::size_t> descriptionRecords_;  // bytes served so far
};
