#pragma once
#include <cstddef>

// The pieces of the entry patterns ("%[^','], %s" and "%[^','], %[^','], %s"), read as the
// standard formatted input reads them. A cursor walks the entry; a failed piece stops it.
class FieldScanner {
 public:
  explicit FieldScanner(const char* entry) : position_(entry ? entry : "") {}

  // %[^','] then ", ": a non-empty run up to the first comma or apostrophe, then the comma
  // and any white space after it. False (and the scan is over) when the run is empty or
  // no comma follows it; a run that was read is still delivered.
  bool ListField(const char*& start, std::size_t& length);
  bool CommaAndSpace();
  // %s: white space skipped, then the run of other characters.
  void WordField(const char*& start, std::size_t& length);
  // The rest of the entry, white space at its start and end left off (a path, which may hold
  // blanks).
  void RestField(const char*& start, std::size_t& length);

 private:
  const char* position_;
};
