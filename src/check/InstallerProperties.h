#pragma once
#include <string>

// Whether the installer itself gives the property a value in every installation (VersionNT,
// PhysicalMemory, Installed, Privileged, the system folders ...), as the Windows Installer's
// property reference lists them; names compared exactly, as the installer compares them.
bool IsInstallerProperty(const std::string& name);
