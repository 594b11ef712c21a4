#pragma once
#include <string>

// What start-up hands an in-script action through the installer's own channel
// (CustomActionData, the property named like the action when it is scheduled): where the
// staged description file is and what the action may find there. One line of text:
//
//   ZelkHandover1|<staged file's full path>|<section digest>|<module digest or empty>
//
// Digests are SHA-256 in 64 lower-case hex digits; '|' cannot be part of a Windows path.
struct HandoverRecord {
  std::string stagedPath;
  std::string sectionDigest;
  std::string moduleDigest;  // empty: the module is no copy made by start-up
};

std::string FormatHandoverRecord(const HandoverRecord& record);

enum class HandoverParse { NotARecord, Valid, Malformed };
// NotARecord for any text that does not begin with the record's tag (an author's own data);
// Malformed for a text that does but breaks the format.
HandoverParse ParseHandoverRecord(const std::string& text, HandoverRecord& record);
