/*
 * Reports the DLLs a module imports that the target may lack. CheckImports reads the import names
 * from the module's bytes, drops those that an API set, the package or the system folder accounts
 * for, and gathers the rest into one text. What remains becomes a single finding: an undecided one
 * when there is no system folder to read, else a missing import whose advice depends on where the
 * module is loaded from.
 */
#include "ImportChecks.h"

#include "image/ImageBytes.h"
#include "image/PeImports.h"
#include "installer/DescriptionKeys.h"

namespace {

bool StartsWithIgnoringCase(const std::string& text, const char* start) {
  const std::string prefix = start;
  return text.size() >= prefix.size() && SameIniName(text.substr(0, prefix.size()), prefix);
}

// API sets are names the system's loader resolves itself; no file carries them.
bool IsApiSet(const std::string& name) {
  return StartsWithIgnoringCase(name, "api-ms-win-") || StartsWithIgnoringCase(name, "ext-ms-");
}

// A file of the File table of that name (letter case ignored, as the loader does), in any folder.
bool InstalledByPackage(const Package& package, const std::string& name) {
  for (const auto& file : package.files)
    if (SameIniName(file.second.longName, name)) return true;
  return false;
}

}  // namespace

void CheckImports(CheckContext& c, const ModuleFiles& files, const CallSection& call, const ModuleFiles::Module& module,
                  const std::string& origin, const char* originKey) {
  // The import directory and the machine are read through the table's headers below, so a module
  // whose reading failed ends here.
  if (module.status != PeStatus::kOk) return;
  PeFileBytes image(reinterpret_cast<const unsigned char*>(module.bytes.data()), module.bytes.size());
  std::vector<std::string> imports;
  ReadPeImportNames(image, module.table.headers, imports);  // a damaged directory: the names read before it
  const SystemFolder* system = files.System();
  const bool fromCopy = call.sourceKind == kSourceBinary;
  std::string missing;
  for (const std::string& name : imports) {
    // For a Binary row the package's files are not consulted, so a DLL that the File table
    // installs still counts as missing there.
    if (IsApiSet(name) || (!fromCopy && c.package && InstalledByPackage(*c.package, name))) continue;
    // Without a system folder this test drops nothing, and even a name such as KERNEL32.dll stays
    // in the list; hence the separate rule below.
    if (system && HasFileNamed(system->path, name)) continue;
    missing += (missing.empty() ? "" : ", ") + Quoted(name);
  }
  if (missing.empty()) return;
  const std::string width = module.table.headers.machine == kMachineX64 ? "x64" : "x86";
  if (!system) {
    c.AtKey(rules::kImportsNotChecked, call.name, originKey,
            origin + " imports " + missing +
                ", which the package does not install; with no system folder to read (on "
                "Linux, Wine's DLLs when Wine is installed; or --system-dir DIR) the checker cannot tell whether the "
                "system has them");
    return;
  }
  const std::string where = fromCopy ? "; a Binary row's module runs from a temporary copy, which finds only the "
                                       "system's DLLs: it does not load (message 2003, error 126); link them in "
                                       "(mingw: -static; MSVC: /MT)"
                                     : " nor installed by the package: where the target lacks them the module does "
                                       "not load (message 2003, error 126); link them in (mingw: -static; MSVC: /MT) "
                                       "or install them beside the module";
  c.AtKey(
      rules::kMissingImport, call.name, originKey,
      origin + " imports " + missing + ", which are no system DLLs of " + width + " (" + system->origin + ")" + where);
}
