// Where each call's module comes from, and whether it exports the function as described:
// read from the Binary row, or from the module folder for Local and Installed modules.
#include <algorithm>
#include <set>
#include <vector>

#include "CheckContext.h"
#include "ImportChecks.h"
#include "LiteralChecks.h"
#include "ModuleFiles.h"
#include "image/ExportNames.h"
#include "image/ImageBytes.h"
#include "image/X86ReturnScan.h"
#include "installer/DescriptionKeys.h"

namespace {

// Machines other than the two known ones are shown by their number in decimal.
std::string MachineName(std::uint16_t machine) {
  if (machine == kMachineX86) return "x86";
  if (machine == kMachineX64) return "x64";
  return "machine " + std::to_string(machine);
}

// Why a module cannot be read, naming the bound it passes.
std::string UnreadableReason(const ModuleFiles::Module& module) {
  switch (module.status) {
    case PeStatus::kNotPe:
      return "no PE image";
    case PeStatus::kTooManySections:
      return "it has " + std::to_string(module.table.headers.sectionCount) +
             " sections; the system's loader refuses more than " + std::to_string(kMaxSectionCount);
    case PeStatus::kExportNamesTooLong:
      return "its export names take more than " + std::to_string(kMaxExportTextBytes) +
             " bytes, the most the checker reads";
    default:
      return "its headers or exports are damaged";
  }
}

// The machine that the section's modules must be built for, and why: an x64 package runs
// Zelk64.dll, whatever its Zelk row holds; any other package runs the Zelk row it names.
// False when neither is known.
bool ExpectedMachine(CheckContext& c, ModuleFiles& files, const std::string& section, std::uint16_t& machine,
                     std::string& why) {
  if (c.package && c.package->Is64Bit()) {
    machine = kMachineX64;
    why = "the package is for " + c.package->platform + ", where Zelk64.dll runs as x64";
    return true;
  }
  for (const ZelkAction* action : c.ActionsOf(section)) {
    const ModuleFiles::Module& zelk = files.FromBinary(action->binary);
    if (zelk.found && zelk.status == PeStatus::kOk) {
      machine = zelk.table.headers.machine;
      why = "Zelk runs as " + MachineName(machine);
      return true;
    }
  }
  return false;
}

// Each action's export in its Zelk row, and in an x64 package each Zelk row's machine once
// (a 32-bit Zelk.dll there is the row's mistake, not the called modules').
void CheckZelkExports(CheckContext& c, ModuleFiles& files) {
  std::set<std::string> machineChecked;
  for (const ZelkAction& action : c.actions) {
    const ModuleFiles::Module& zelk = files.FromBinary(action.binary);
    if (!zelk.found || zelk.status != PeStatus::kOk) continue;
    if (!FindExport(zelk.table, action.target.c_str()))
      c.AtPackage(rules::kNoZelkExport, action.kind == ZelkAction::Kind::kCall ? action.target : "",
                  "custom action " + action.action + ": Binary row " + Quoted(action.binary) + " does not export " +
                      action.target);
    if (c.package->Is64Bit() && zelk.table.headers.machine != kMachineX64 &&
        machineChecked.insert(action.binary).second)
      c.AtPackage(rules::kZelkMachine, "",
                  "Binary row " + Quoted(action.binary) + " (the Zelk row of " + action.action + ") is an " +
                      MachineName(zelk.table.headers.machine) + " module in a package for " + c.package->platform +
                      ": carry Zelk64.dll in that row");
  }
}

// The stack bytes that the function removes, from its decoration or its own return instruction.
// A function that the Windows headers declare is held to its prototype instead
// (PrototypeChecks.cpp): the exports of Wine's kernel32 jump to kernelbase and Windows' are
// forwarders, whose code says nothing.
void CheckWords(CheckContext& c, const CallSection& call, const ModuleFiles::Module& module, const PeExport& entry) {
  if (call.cdecl || !call.conventionKnown || module.table.headers.machine != kMachineX86) return;
  if (HasSystemPrototype(c, call, 32)) return;
  const unsigned described = static_cast<unsigned>(call.argumentKeys.size()) * 4;
  unsigned bytes = 0;
  std::string evidence;
  if (DecorationByteCount(call.func, bytes)) {
    evidence = "its decoration";
  } else if (entry.forwarder.empty()) {
    PeFileBytes image(reinterpret_cast<const unsigned char*>(module.bytes.data()), module.bytes.size());
    if (!FindReturnBytes(image, entry.rva, bytes)) return;
    evidence = "its return instruction";
  } else {
    return;
  }
  if (bytes == described) return;
  std::string cause = bytes % 4 == 0 ? "describe " + std::to_string(bytes / 4) + " argument words"
                                     : "a stack of " + std::to_string(bytes) + " bytes, which no list of words matches";
  if (bytes == 0) cause = "a cdecl function: write Convention=cdecl";
  c.AtKey(rules::kStackBytes, call.name, kKeyFunc,
          call.func + " removes " + std::to_string(bytes) + " bytes by " + evidence + ", " + std::to_string(described) +
              " are described (" + std::to_string(call.argumentKeys.size()) +
              " arguments): the call fails its stack test (message 2005); " + cause);
}

// The edits that turn one name into the other, letter case aside: a character added, dropped
// or changed, or two neighbours swapped (RtlGetVersoin for RtlGetVersion).
std::size_t EditDistance(const std::string& a, const std::string& b) {
  const auto folded = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = folded(a[i - 1]) == folded(b[j - 1]);
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) && folded(a[i - 2]) == folded(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// The exports nearest to a misspelt name: one edit apart for a name of up to 8 characters,
// two for longer ones, three from 16 on; the nearest ones only.
std::vector<std::string> NearestExports(const PeExportTable& table, const std::string& func) {
  const std::size_t most = func.size() < 4 ? 0 : func.size() <= 8 ? 1 : func.size() < 16 ? 2 : 3;
  std::vector<std::string> nearest;
  std::size_t best = most + 1;
  for (const PeExport& other : table.exports) {
    if (other.name.empty() || other.name.size() + most < func.size() || func.size() + most < other.name.size())
      continue;
    const std::size_t distance = EditDistance(other.name, func);
    if (distance > most || distance > best) continue;
    if (distance < best) nearest.clear();
    best = distance;
    nearest.push_back(other.name);
  }
  return nearest;
}

// The DLLs that the Windows headers' import libraries name for a function that the module
// does not export (RtlGetVersion is ntdll's, not kernel32's).
std::string DeclaredElsewhere(const CheckContext& c, const CallSection& call) {
  const CWindowsApiTable* api = ApiTableFor(c, call);
  if (!api) return std::string();
  for (unsigned bits : {32u, 64u}) {
    const ApiPrototype* prototype = api->Function(bits, call.func);
    if (!prototype) continue;
    std::string dlls;
    for (const std::string& dll : prototype->dlls) dlls += (dlls.empty() ? "" : ", ") + dll;
    return "; the Windows headers declare " + call.func + " for " + dlls;
  }
  return std::string();
}

// originKey: the entry that names where the module comes from (Source for a Binary row).
void CheckExport(CheckContext& c, ModuleFiles& files, const CallSection& call, const ModuleFiles::Module& module,
                 const std::string& origin, const char* originKey) {
  if (module.status != PeStatus::kOk) {
    c.AtKey(rules::kModuleNotPe, call.name, originKey,
            origin + " is not a module the system can load (" + UnreadableReason(module) + ")");
    return;
  }
  std::uint16_t machine = 0;
  std::string why;
  if (ExpectedMachine(c, files, call.name, machine, why) && machine != module.table.headers.machine) {
    c.AtKey(rules::kModuleMachine, call.name, originKey,
            origin + " is an " + MachineName(module.table.headers.machine) + " module; " + why + " and cannot load it");
    return;
  }
  if (call.func.empty() || HasEdgeBlank(call.func)) return;  // a blank at an edge is reported with the section
  const PeExport* entry = FindExport(module.table, call.func.c_str());
  if (!entry) {
    std::string hint;
    for (const PeExport* similar : SimilarExports(module.table, call.func))
      hint += (hint.empty() ? " (it exports " : ", ") + Quoted(similar->name);
    if (hint.empty())
      for (const std::string& other : NearestExports(module.table, call.func))
        hint += (hint.empty() ? " (it exports " : ", ") + Quoted(other);
    if (!hint.empty()) hint += ")";
    hint += DeclaredElsewhere(c, call);
    c.AtKey(rules::kNoExport, call.name, kKeyFunc, Quoted(call.func) + " is not exported by " + origin + hint);
    return;
  }
  CheckWords(c, call, module, *entry);
}

// The system folder of the package's width: the one named on the command line, or the host's.
bool SystemFolderFor(const CheckContext& c, SystemFolder& folder) {
  if (!c.options.systemDir.empty()) {
    folder = {c.options.systemDir, "the system folder " + c.options.systemDir, false};
    return HasFileNamed(folder.path, "kernel32.dll");
  }
  return HostSystemFolder(c.package && c.package->Is64Bit(), folder);
}

// A system DLL that a Local module names, read from the system folder: true when it was
// checked (or reported as unread), false when the module is no system DLL there.
bool CheckSystemModule(CheckContext& c, ModuleFiles& files, const CallSection& call) {
  if (call.sourceKind != kSourceLocal || !NamesSystemFolder(call.module)) return false;
  const SystemFolder* system = files.System();
  if (!system) {
    c.AtKey(rules::kModuleNotFound, call.name, kKeyModule,
            "no system folder to read " + Quoted(call.module) +
                " from (on Linux, Wine's DLLs when Wine is installed; "
                "or --system-dir DIR): its exports are not checked");
    return true;
  }
  const ModuleFiles::Module* module = files.FromSystem(call.module);
  if (!module->found) return false;
  std::string origin = Quoted(call.module) + " (" + system->origin;
  if (system->standIn) origin += ", whose export lists are a close stand-in for Windows' own, not Windows itself";
  CheckExport(c, files, call, *module, origin + ")", kKeyModule);
  return true;
}

}  // namespace

void CheckModules(CheckContext& c) {
  SystemFolder systemFolder;
  const bool haveSystem = SystemFolderFor(c, systemFolder);
  ModuleFiles files(c.package ? c.package->reader : nullptr, c.options.moduleDir, haveSystem ? &systemFolder : nullptr);
  if (c.package) CheckZelkExports(c, files);
  for (const std::string& section : c.ini.Sections()) {
    if (!IsCallSectionName(section)) continue;
    const CallSection call = ReadCallSection(c.ini, section);
    if (call.sourceKind == kSourceBinary) {
      if (!c.package) continue;
      if (!c.package->binaries.count(call.sourceValue)) {
        c.AtKey(rules::kMissingBinary, section, kKeySource,
                "the package has no Binary row " + Quoted(call.sourceValue));
        continue;
      }
      const ModuleFiles::Module& module = files.FromBinary(call.sourceValue);
      if (!module.found) {
        c.AtKey(rules::kMissingBinary, section, kKeySource,
                "the Binary row " + Quoted(call.sourceValue) + " cannot be read");
        continue;
      }
      CheckExport(c, files, call, module, "Binary row " + Quoted(call.sourceValue), kKeySource);
      CheckImports(c, files, call, module, "Binary row " + Quoted(call.sourceValue), kKeySource);
    } else if (call.sourceKind == kSourceInstalled || call.sourceKind == kSourceLocal) {
      if (call.sourceKind == kSourceInstalled && c.package) {
        auto file = c.package->files.find(call.sourceValue);
        if (file == c.package->files.end()) {
          c.AtKey(rules::kFileKey, section, kKeySource,
                  "the File table has no key " + Quoted(call.sourceValue) + ": start-up fails with \"File key '" +
                      call.sourceValue + "' is invalid.\"");
          continue;
        }
        if (!SameIniName(file->second.longName, call.module))
          c.AtKey(rules::kFileName, section, kKeyModule,
                  "Module " + Quoted(call.module) + " differs from the file name " + Quoted(file->second.longName) +
                      " of File key " + Quoted(call.sourceValue) + ": the path would name no installed file");
      }
      if (call.module.empty()) continue;
      const ModuleFiles::Module* module = files.FromFolder(call.module);
      if ((!module || !module->found) && CheckSystemModule(c, files, call)) continue;
      if (!module) continue;  // no module folder: such modules are not looked at
      if (!module->found) {
        c.AtKey(rules::kModuleNotFound, section, kKeyModule,
                Quoted(call.module) + " is not in the module folder: its exports are not checked");
        continue;
      }
      CheckExport(c, files, call, *module, Quoted(call.module), kKeyModule);
      CheckImports(c, files, call, *module, Quoted(call.module), kKeyModule);
    }
  }
}
