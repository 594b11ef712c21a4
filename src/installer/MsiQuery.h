#pragma once
#include <windows.h>
#include <msi.h>

#include "base/FixedText.h"
#include "base/InstallerApi.h"

// Package queries of the module. Each holds one "?" marker where the item goes; the item
// travels in a parameter record, so quotes in it never change the query.
constexpr const char* kQueryBinaryRow = "SELECT * FROM `Binary` WHERE `Name`= ?";
constexpr const char* kQueryFileComponent = "SELECT `Component_` FROM `File` WHERE `File`= ?";
constexpr const char* kQueryComponentDirectory = "SELECT `Directory_` FROM `Component` WHERE `Component`= ?";
constexpr const char* kQueryComponentId = "SELECT `ComponentId` FROM `Component` WHERE `Component`= ?";
constexpr const char* kQueryCustomActionsOfTarget = "SELECT * FROM `CustomAction` WHERE `Target`= ?";
constexpr const char* kQueryCustomActionTargets = "SELECT `Action`, `Type`, `Target` FROM `CustomAction`";
constexpr const char* kQueryPropertyValue = "SELECT `Value` FROM `Property` WHERE `Property`= ?";
constexpr const char* kQueryCustomActionsOfSource =
    "SELECT `Action`, `Type`, `Target` FROM `CustomAction` WHERE `Source`= ?";
constexpr const char* kQueryExecuteSequenceRow =
    "SELECT `Sequence`, `Condition` FROM `InstallExecuteSequence` WHERE `Action`= ?";

// Holds the view of the last query; destroying the holder closes it.
class CMsiQuery {
 public:
  CMsiQuery() = default;
  CMsiQuery(const CMsiQuery&) = delete;
  CMsiQuery& operator=(const CMsiQuery&) = delete;

  // Opens and executes the query with item for its marker and fetches the first row into
  // record. Answers 0, or the first non-zero answer of the installer (259: no row,
  // 6: no database).
  UINT QueryRow(MSIHANDLE database, OwnedMsiHandle& record, const char* query, const char* item);
  // Opens and executes the query; the caller fetches the rows from View().
  UINT QueryView(MSIHANDLE database, const char* query, const char* item);
  // The same for a query without a marker.
  UINT QueryView(MSIHANDLE database, const char* query);

  MSIHANDLE View() const { return view_.Get(); }
  const char* QueryText() const { return text_.c_str(); }

 private:
  // Opens the view of the query, remembered for messages; a failed open leaves no view.
  UINT OpenView(MSIHANDLE database, const char* query);

  OwnedMsiHandle view_;
  FixedText<kQuerySize> text_;
};
