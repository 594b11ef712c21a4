#pragma once
#include "base/FixedText.h"

// Fields of a Return entry, read as the scan pattern "%[^','], %s" reads them.
struct ReturnFields {
  ValueText property;
  ValueText type;
  ValueText rest;  // what follows the type, which the pattern never reads ("; a comment")
};
// Fields of an argument entry, read as "%[^','], %[^','], %s" reads them. A type word with a
// comma in it (which names no type) carries a fourth field: the type's name is what stands
// before the comma, and the field what follows it in the word or, when nothing does, the
// next word ("STRING,4096" and "STRING, 4096" alike).
struct ArgumentFields {
  ValueText direction;  // kept whole, so that an unknown word is named as written
  ValueText value;
  ValueText type;      // the whole word, as the pattern reads it
  ValueText typeName;  // the type word up to its first comma
  bool hasUnits = false;
  ValueText units;  // the fourth field, as written
  // What follows the last field read, which the pattern never reads: "4096" of
  // "out, [P], STRING 4096", where a blank stands for the comma (without white space at its ends).
  ValueText rest;
};

// The most argument words one call takes (Arg0 .. Arg255). C compilers must take functions of
// 127 parameters, which two words each (a 64-bit number on x86) make 254; no function of the
// system's API comes near. Past it a description is hostile or broken, and reading on would
// cost a property read, a buffer and a log line per entry.
constexpr unsigned kMaxArgumentWords = 256;

ReturnFields ScanReturnEntry(const char* entry);
ArgumentFields ScanArgumentEntry(const char* entry);
