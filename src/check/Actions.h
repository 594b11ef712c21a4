#pragma once
#include <string>
#include <vector>

#include "Package.h"

// The package's custom actions that call Zelk's exports (a DLL from the Binary table whose
// target is ZelkStartup, ZelkCleanup or DLL0 .. DLL1000), with where they are scheduled.
struct ZelkAction {
  enum class Kind { kStartup, kCleanup, kCall };
  Kind kind = Kind::kCall;
  std::string action;                             // the CustomAction key
  std::string target;                             // the export: also the section of a kCall
  std::string binary;                             // the Binary row of Zelk.dll (or Zelk64.dll)
  long type = 0;                                  // the CustomAction row's Type, all its bits
  bool deferred = false;                          // runs from the installation script (0x400)
  const Package::Scheduled* scheduled = nullptr;  // in InstallExecuteSequence, or null
};

std::vector<ZelkAction> FindZelkActions(const Package& package);

// True for DLL0 .. DLL1000 as the exports are named ("DLL%d"): no sign, no leading zero.
bool IsCallExportName(const std::string& name);
