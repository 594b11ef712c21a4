#include <cstdio>

#include "SystemFolder.h"

bool HasFileNamed(const std::string& folder, const std::string& name) {
  std::string lower = name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const std::string& spelt : {name, lower}) {
    if (std::FILE* file = std::fopen((folder + "/" + spelt).c_str(), "rb")) {
      std::fclose(file);
      return true;
    }
  }
  return false;
}
