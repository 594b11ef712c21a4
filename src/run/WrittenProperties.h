#pragma once
#include <string>
#include <vector>

class CIniFile;

struct WrittenProperty {
  std::string name;
  bool wide;  // written through the wide forms (WSTRING, wchar[N], wstr): shown as UTF-8, as the log shows it
  bool operator==(const WrittenProperty& other) const { return name == other.name && wide == other.wide; }
};

// The properties that section of a description file names as its Return target and as
// the targets of its out and inout arguments (for a STRUCT, the property fields of its
// layout), in that order and each once, then its LastError property; read with the same
// grammar and type table as the action reads them. Entries the action would refuse name
// nothing.
std::vector<WrittenProperty> WrittenProperties(const CIniFile& description, const char* section);
