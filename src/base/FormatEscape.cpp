#include "base/FormatEscape.h"

void AppendEscapedForFormatting(std::string& escaped, const char* text) {
  for (const char* c = text; *c; ++c) {
    if (*c == '[' || *c == ']' || *c == '{' || *c == '}') {
      escaped += "[\\";
      escaped += *c;
      escaped += ']';
    } else {
      escaped += *c;
    }
  }
}
