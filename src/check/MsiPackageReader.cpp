// Packages read on Windows (and under Wine) with the system's msi.dll.
#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include "PackageReader.h"
#include "base/InstallerApi.h"

namespace {

constexpr UINT kTemplateProperty = 7;  // the summary's Template: "platform;languages"

// Asks for the text twice, first for its length and then for its characters. A null field and a
// failed read both come back as the empty text, so the caller cannot tell them apart.
std::string FieldText(MSIHANDLE record, unsigned field) {
  if (MsiRecordIsNull(record, field)) return std::string();
  DWORD size = 0;
  char probe[1] = "";
  // With no room offered, the call answers ERROR_MORE_DATA and leaves in size the length without
  // the closing zero.
  UINT status = MsiRecordGetStringA(record, field, probe, &size);
  if (status != ERROR_MORE_DATA && status != ERROR_SUCCESS) return std::string();
  std::string text(size + 1, '\0');
  // The room passed in counts the closing zero, but the value handed back does not: for "File" it
  // goes in as 5 and returns as 4, so the resize drops the zero.
  DWORD room = size + 1;
  if (MsiRecordGetStringA(record, field, &text[0], &room) != ERROR_SUCCESS) return std::string();
  text.resize(room);
  return text;
}

class MsiPackageReader final : public PackageReader {
 public:
  explicit MsiPackageReader(MSIHANDLE database) : database_(database) {}

  bool ReadTable(const char* table, const std::vector<const char*>& columns, std::vector<Row>& rows) override {
    rows.clear();
    OwnedMsiHandle view;
    if (MsiDatabaseOpenViewA(database_.Get(), SelectQuery(table, columns).c_str(), view.Receive()) != ERROR_SUCCESS)
      return false;
    if (MsiViewExecute(view.Get(), 0) != ERROR_SUCCESS) return false;
    for (;;) {
      OwnedMsiHandle record;
      if (MsiViewFetch(view.Get(), record.Receive()) != ERROR_SUCCESS) break;
      Row row;
      // Record fields count from 1, in the order of the query's columns; the row's own indexes
      // start at 0.
      for (unsigned i = 1; i <= columns.size(); ++i) row.push_back(FieldText(record.Get(), i));
      rows.push_back(std::move(row));
    }
    return true;
  }

  bool ReadBinary(const std::string& name, std::string& bytes) override {
    bytes.clear();
    OwnedMsiHandle view;
    if (MsiDatabaseOpenViewA(database_.Get(), "SELECT `Data` FROM `Binary` WHERE `Name` = ?", view.Receive()) !=
        ERROR_SUCCESS)
      return false;
    // The row name goes in as a parameter, never into the query text.
    OwnedMsiHandle parameters(MsiCreateRecord(1));
    if (MsiRecordSetStringA(parameters.Get(), 1, name.c_str()) != ERROR_SUCCESS) return false;
    // Executing the view binds field 1 of the record to the query's question mark, so the name
    // must be set before this.
    if (MsiViewExecute(view.Get(), parameters.Get()) != ERROR_SUCCESS) return false;
    OwnedMsiHandle record;
    if (MsiViewFetch(view.Get(), record.Receive()) != ERROR_SUCCESS) return false;
    char chunk[16384];
    // Each read goes on where the last one stopped, and count turns from the room offered into the
    // bytes received. A stream of 40000 bytes arrives as 16384, 16384 and 7232, then 0 ends the
    // loop. If a read fails midway, bytes keeps the part already appended, so it counts only when
    // the result is true.
    for (;;) {
      DWORD count = sizeof chunk;
      if (MsiRecordReadStream(record.Get(), 1, chunk, &count) != ERROR_SUCCESS) return false;
      if (count == 0) break;
      bytes.append(chunk, count);
    }
    return true;
  }

  bool ReadPlatform(std::string& text) override {
    OwnedMsiHandle summary;
    // The open database stands in for a path, and an update count of 0 opens the summary for
    // reading only.
    if (MsiGetSummaryInformationA(database_.Get(), nullptr, 0, summary.Receive()) != ERROR_SUCCESS) return false;
    char value[256];
    DWORD size = sizeof value;
    UINT type = 0;
    if (MsiSummaryInfoGetPropertyA(summary.Get(), kTemplateProperty, &type, nullptr, nullptr, value, &size) !=
        ERROR_SUCCESS)
      return false;
    text = value;
    return true;
  }

 private:
  OwnedMsiHandle database_;
};

}  // namespace

std::unique_ptr<PackageReader> OpenPackage(const std::string& path, std::string& error) {
  MSIHANDLE database = 0;
  UINT status = MsiOpenDatabaseA(path.c_str(), MSIDBOPEN_READONLY, &database);
  if (status != ERROR_SUCCESS) {
    error = "the installer answered " + std::to_string(status);
    return nullptr;
  }
  return std::make_unique<MsiPackageReader>(database);
}
