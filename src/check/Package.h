#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PackageReader.h"

// The tables of a package that the checks look at, read once.
struct Package {
  struct CustomAction {
    std::string action;
    long type = 0;
    std::string source;
    std::string target;
  };
  struct Scheduled {
    std::string action;
    long sequence = 0;
  };
  struct File {
    std::string component;
    std::string longName;  // the long part of FileName ("SHORT~1.DLL|long.dll")
  };

  std::vector<CustomAction> customActions;
  std::string platform;                    // the summary's Template up to its ';' ("x64", "Intel"); empty: unknown
  std::vector<Scheduled> executeSequence;  // InstallExecuteSequence, in table order
  struct Elsewhere {
    std::string table;  // InstallUISequence, AdminExecuteSequence, ...
    std::string action;
    long sequence = 0;
  };
  std::vector<Elsewhere> otherSequences;  // every other sequence table's rows
  std::map<std::string, File> files;      // by File key
  std::map<std::string, std::string> properties;
  std::set<std::string> directories;
  std::set<std::string> binaries;
  std::set<std::string> dialogs;  // the Dialog table: a UI sequence may name a dialog
  PackageReader* reader = nullptr;

  const Scheduled* FindScheduled(const std::string& action) const;
  // True for a package meant for 64-bit Windows (x64, Arm64, Intel64): it runs Zelk64.dll.
  bool Is64Bit() const;
};

// Reads the tables; a table the package lacks reads as empty.
void LoadPackage(PackageReader& reader, Package& package);
