#pragma once
#include <string>

// A text of the package or of the description file as the text report and the messages on
// standard error print it: every control character (below 0x20, and DEL) written as an
// escape (\n, \r, \t, else \xHH), so that a name holding a line break or a terminal's escape
// sequence can neither start a line of its own, which a tool reading the report would take
// for a finding, nor rewrite what the terminal shows. Backslashes stay as they are: they are
// the paths' separators, and without a raw control character no line can be forged. Bytes of
// 0x80 and above stay too: they are the code page's characters (lead and trail bytes of a
// double-byte page among them).
std::string PlainText(const std::string& text);
