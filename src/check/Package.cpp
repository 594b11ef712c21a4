/*
 * Fills a Package from a PackageReader in one pass and answers simple lookups on the result.
 * LoadPackage resets the package first, then copies table after table through one shared row
 * buffer, turning types and sequence numbers from text into integers. A table that cannot be read
 * leaves its container empty and does not stop the others.
 */
#include "Package.h"

#include <cstdlib>

#include "installer/PackagePlatform.h"

namespace {

// Text without leading digits, the empty text of a null field included, gives 0.
long Number(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

}  // namespace

// Returns the first row in table order, or null. The pointer goes into executeSequence, so it
// holds only while that vector is unchanged.
const Package::Scheduled* Package::FindScheduled(const std::string& action) const {
  for (const Scheduled& row : executeSequence)
    if (row.action == action) return &row;
  return nullptr;
}

bool Package::Is64Bit() const { return Is64BitPlatform(platform); }

// The package keeps the reader's address, so the reader must outlive any use of it through the
// package.
void LoadPackage(PackageReader& reader, Package& package) {
  package = Package();
  package.reader = &reader;
  std::vector<PackageReader::Row> rows;
  if (reader.ReadTable("CustomAction", {"Action", "Type", "Source", "Target"}, rows))
    for (auto& row : rows) package.customActions.push_back({row[0], Number(row[1]), row[2], row[3]});
  if (reader.ReadTable("InstallExecuteSequence", {"Action", "Sequence"}, rows))
    for (auto& row : rows) package.executeSequence.push_back({row[0], Number(row[1])});
  // AdvtUISequence is never run by the installer.
  for (const char* table : {"InstallUISequence", "AdminExecuteSequence", "AdminUISequence", "AdvtExecuteSequence"})
    if (reader.ReadTable(table, {"Action", "Sequence"}, rows))
      for (auto& row : rows) package.otherSequences.push_back({table, row[0], Number(row[1])});
  if (reader.ReadTable("File", {"File", "Component_", "FileName"}, rows)) {
    for (auto& row : rows) {
      // For "SHORT~1.DLL|long.dll" the bar is at 11 and the name starts at 12; without a bar the
      // whole text is the name.
      const std::size_t bar = row[2].find('|');
      package.files[row[0]] = {row[1], bar == std::string::npos ? row[2] : row[2].substr(bar + 1)};
    }
  }
  if (reader.ReadTable("Property", {"Property", "Value"}, rows))
    for (auto& row : rows) package.properties[row[0]] = row[1];
  if (reader.ReadTable("Directory", {"Directory"}, rows))
    for (auto& row : rows) package.directories.insert(row[0]);
  std::string summary;
  if (reader.ReadPlatform(summary)) package.platform = PlatformOfTemplate(summary);
  if (reader.ReadTable("Binary", {"Name"}, rows))
    for (auto& row : rows) package.binaries.insert(row[0]);
  // Packages without a user interface have no Dialog table, which libmsi warns about on
  // stderr when it is read: it is looked for in the catalogue first.
  bool hasDialogs = false;
  if (reader.ReadTable("_Tables", {"Name"}, rows))
    for (auto& row : rows) hasDialogs = hasDialogs || row[0] == "Dialog";
  if (hasDialogs && reader.ReadTable("Dialog", {"Dialog"}, rows))
    for (auto& row : rows) package.dialogs.insert(row[0]);
}
