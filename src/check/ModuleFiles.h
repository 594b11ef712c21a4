#pragma once
#include <map>
#include <memory>
#include <string>

#include "SystemFolder.h"
#include "image/PeExports.h"

class PackageReader;

// The export tables of modules, read once each: Binary rows of the package and files of the
// module folder. Nothing is loaded; the bytes go through the export reader alone.
class ModuleFiles {
 public:
  struct Module {
    bool found = false;  // the row or file could be read
    PeStatus status = PeStatus::kNotPe;
    std::string bytes;
    PeExportTable table;
  };

  ModuleFiles(PackageReader* reader, std::string moduleDir, const SystemFolder* system)
      : reader_(reader), moduleDir_(std::move(moduleDir)), system_(system) {}

  const Module& FromBinary(const std::string& row);
  // The module folder's file of the path's last part; null when there is no module folder.
  const Module* FromFolder(const std::string& path);
  // The system folder's file of the path's last part; null when there is no system folder.
  const Module* FromSystem(const std::string& path);
  const SystemFolder* System() const { return system_; }

 private:
  const Module& Read(std::map<std::string, Module>& cache, const std::string& key, bool fromPackage);

  PackageReader* reader_;
  std::string moduleDir_;
  const SystemFolder* system_;
  std::map<std::string, Module> binaries_;
  std::map<std::string, Module> files_;
};

// The last part of a path ("C:\\Windows\\System32\\kernel32.dll": "kernel32.dll").
std::string FileNameOf(const std::string& path);
// A module named bare or in a system folder (System32, SysWOW64, Sysnative): the loader takes
// such a name from the system folder (a system DLL's name is known to it before any other folder).
bool NamesSystemFolder(const std::string& module);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
