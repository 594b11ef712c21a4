#pragma once
#include <string>
#include <vector>

// A command line whose words the C runtime's reading of a command line (and
// CommandLineToArgvW) gives back exactly as they are here: each word quoted, a backslash
// doubled where a quote follows it, a quote behind a backslash of its own.
std::string CommandLineOf(const std::vector<std::string>& words);
