#include "run/RunOptions.h"

#include <cstring>

int ActionNumberOf(const std::string& exportName) {
  // Four to seven characters leave one to four digits, so the number built below cannot pass 9999
  // or overflow. "DLL1001" gets through the loop and is refused by the last test.
  if (exportName.size() < 4 || exportName.size() > 7 || exportName.compare(0, 3, "DLL") != 0) return -1;
  const std::string digits = exportName.substr(3);
  // The exports carry no leading zeros: "DLL01" names no action.
  if (digits.size() > 1 && digits[0] == '0') return -1;
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number <= 1000 ? number : -1;
}

bool ParseRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error) {
  // --version wherever it stands, whatever else the line holds: nothing is run.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      options.version = true;
      return true;
    }
  }
  std::vector<std::string> positional;
  const std::size_t childOption = std::strlen(kChildLedgerOption);
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--deferred") == 0) {
      options.deferred = true;
    } else if (std::strncmp(argument, kChildLedgerOption, childOption) == 0) {
      options.childLedger = 0;
      const char* digits = argument + childOption;
      for (const char* at = digits; *at; ++at) {
        const std::uintptr_t digit = static_cast<std::uintptr_t>(*at - '0');
        if (*at < '0' || *at > '9' || options.childLedger > (UINTPTR_MAX - digit) / 10) {
          options.childLedger = 0;
          break;
        }
        options.childLedger = options.childLedger * 10 + digit;
      }
      if (options.childLedger == 0) {
        error = std::string("not a handle: ") + argument;
        return false;
      }
    } else if (argument[0] == '-' && argument[1] == '-') {
      error = std::string("unknown option ") + argument;
      return false;
    } else if (positional.size() < 2) {
      positional.push_back(argument);
    } else {
      const char* equals = std::strchr(argument, '=');
      if (!equals || equals == argument) {
        error = std::string("not a property assignment NAME=VALUE: ") + argument;
        return false;
      }
      options.properties.emplace_back(std::string(argument, equals), std::string(equals + 1));
    }
  }
  if (positional.size() < 2) {
    error = "a package and an action are needed";
    return false;
  }
  options.package = positional[0];
  options.actionNumber = ActionNumberOf(positional[1]);
  if (options.actionNumber < 0) {
    error = "not an action export DLL0 .. DLL1000: " + positional[1];
    return false;
  }
  return true;
}
