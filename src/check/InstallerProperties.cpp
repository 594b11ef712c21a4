/*
 * Answers whether a property name is among those the installer gives a value, by a plain scan of a
 * fixed table. The check of FailWhen conditions asks here after its own set of the package's
 * properties, and reports a name that neither knows. So a name left out of the table can bring a
 * needless finding, and one added wrongly can hide a real one.
 */
#include "InstallerProperties.h"

#include <cstring>

namespace {

// What the installer sets from the machine, the user and the installation's state; the
// package's own properties (ProductCode, ProductVersion ...) come from its Property table.
const char* const kInstallerProperties[] = {
    // The system and the user.
    "AdminUser",
    "ComputerName",
    "Date",
    "LogonUser",
    "MsiNTProductType",
    "MsiNTSuiteBackOffice",
    "MsiNTSuiteDataCenter",
    "MsiNTSuiteEnterprise",
    "MsiNTSuitePersonal",
    "MsiNTSuiteSmallBusiness",
    "MsiNTSuiteSmallBusinessRestricted",
    "MsiNTSuiteWebServer",
    "MsiNetAssemblySupport",
    "MsiRunningElevated",
    "MsiWin32AssemblySupport",
    "Privileged",
    "RemoteAdminTS",
    "ServicePackLevel",
    "ServicePackLevelMinor",
    "SharedWindows",
    "ShellAdvtSupport",
    "SystemLanguageID",
    "TerminalServer",
    "Time",
    "TTCSupport",
    "UserLanguageID",
    "UserSID",
    "Version9X",
    "VersionDatabase",
    "VersionMsi",
    "VersionNT",
    "VersionNT64",
    "WindowsBuild",
    // The hardware.
    "BorderSide",
    "BorderTop",
    "CaptionHeight",
    "ColorBits",
    "Intel",
    "Intel64",
    "MsiAMD64",
    "Msix64",
    "PhysicalMemory",
    "ScreenX",
    "ScreenY",
    "TextHeight",
    "VirtualMemory",
    // The installation.
    "CostingComplete",
    "Installed",
    "OriginalDatabase",
    "OutOfDiskSpace",
    "OutOfNoRbDiskSpace",
    "Preselected",
    "PrimaryVolumePath",
    "PrimaryVolumeSpaceAvailable",
    "PrimaryVolumeSpaceRemaining",
    "PrimaryVolumeSpaceRequired",
    "ProductState",
    "ReplacedInUseFiles",
    "Resume",
    "RollbackDisabled",
    "SourceDir",
    "UILevel",
    "UPGRADINGPRODUCTCODE",
    // The system's folders.
    "AdminToolsFolder",
    "AppDataFolder",
    "CommonAppDataFolder",
    "CommonFiles64Folder",
    "CommonFilesFolder",
    "DesktopFolder",
    "FavoritesFolder",
    "FontsFolder",
    "LocalAppDataFolder",
    "MyPicturesFolder",
    "NetHoodFolder",
    "PersonalFolder",
    "PrintHoodFolder",
    "ProgramFiles64Folder",
    "ProgramFilesFolder",
    "ProgramMenuFolder",
    "RecentFolder",
    "SendToFolder",
    "StartMenuFolder",
    "StartupFolder",
    "System16Folder",
    "System64Folder",
    "SystemFolder",
    "TempFolder",
    "TemplateFolder",
    "WindowsFolder",
    "WindowsVolume",
};

}  // namespace

// An absent name gives false, the empty one included, since the table has no empty entry. The
// table's order and grouping do not affect the result, so a new name may stand in whichever group
// suits it.
bool IsInstallerProperty(const std::string& name) {
  // The == of std::string compares characters, not pointers, and the whole name: VersionNT is
  // found, versionnt and VersionNT6 are not.
  for (const char* known : kInstallerProperties)
    if (name == known) return true;
  return false;
}
