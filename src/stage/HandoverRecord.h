#pragma once
#include <string>

// What start-up hands an in-script action through the installer's own channel
// (CustomActionData, the property named like the action when it is scheduled): everything the
// action needs from the description, so that it reads nothing of the temporary folder that
// another process of the user could have changed. One text:
//
//   ZelkHandover2|<module digest or empty>|<length of the package's own data, or ->|<data>|<description>
//
// The description is INI text (lines ended by CR LF): the action's section with every entry
// as start-up left it, and the entries of the other sections it reads (the product code, the
// component of an installed module, the debugger window setting). The module digest is
// SHA-256 in 64 lower-case hex digits, of the copy start-up made. The data is the value that
// the package itself gave the action's property, which the action hands on as CustomActionData;
// its length comes first, so that it may hold any character.
struct HandoverRecord {
  std::string moduleDigest;  // empty: the module is no copy made by start-up
  bool hasPackageData = false;
  std::string packageData;
  std::string description;
};

std::string FormatHandoverRecord(const HandoverRecord& record);

enum class HandoverParse { NotARecord, Valid, Malformed };
// NotARecord for any text that does not begin with the record's tag; Malformed for a text that
// does but breaks the format.
HandoverParse ParseHandoverRecord(const std::string& text, HandoverRecord& record);
