#include "run/WrittenProperties.h"

#include <cstdio>
#include <cstring>

#include "call/CallWords.h"
#include "call/EntryGrammar.h"
#include "call/PropertyAccess.h"
#include "base/FixedText.h"
#include "ini/IniFile.h"
#include "installer/DescriptionKeys.h"

namespace {

void AddReferenced(std::vector<WrittenProperty>& names, const ValueText& reference, bool wide) {
  if (!IsPropertyReference(reference.c_str())) return;
  std::string name(reference.c_str() + 1, reference.Length() - 2);
  for (const WrittenProperty& known : names)
    if (known.name == name) return;
  names.push_back({name, wide});
}

}  // namespace

std::vector<WrittenProperty> WrittenProperties(const CIniFile& description, const char* section) {
  std::vector<WrittenProperty> names;
  ValueText returnEntry = description.Entry(section, kKeyReturn);
  if (!returnEntry.Empty() && returnEntry != kReturnVoid) {
    ReturnFields fields = ScanReturnEntry(returnEntry.c_str());
    if (fields.type != "null_pointer") AddReferenced(names, fields.property, fields.type == "WSTRING");
  }
  for (int n = 0;; ++n) {
    char key[16];
    std::snprintf(key, sizeof key, "%s%d", kKeyArgumentPrefix, n);
    ValueText entry = description.Entry(section, key);
    if (entry.Empty()) break;
    ArgumentFields fields = ScanArgumentEntry(entry.c_str());
    const ValueText& type = fields.typeName;
    bool writesBack = (fields.direction == kDirectionWordOut || fields.direction == kDirectionWordInOut) &&
                      (type == "STRING" || type == "WSTRING" || type == "POINTER" || type == "GUID");
    if (writesBack) AddReferenced(names, fields.value, type == "WSTRING");
  }
  AddReferenced(names, description.Entry(section, kKeyLastError), false);
  return names;
}
