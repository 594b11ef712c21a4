#include "installer/SourceEntry.h"

#include "base/ScanFields.h"
#include "installer/DescriptionKeys.h"

SourceEntry SplitSourceEntry(const char* entry) {
  SourceEntry source;
  FieldScanner scanner(entry);
  const char* start = nullptr;
  std::size_t length = 0;
  bool more = scanner.ListField(start, length);
  source.kind.Assign(start, length);
  if (more && scanner.CommaAndSpace()) {
    if (source.kind == kSourceBinaryDeferred) {
      scanner.RestField(start, length);
    } else {
      scanner.WordField(start, length);
    }
    source.value.Assign(start, length);
  }
  return source;
}
