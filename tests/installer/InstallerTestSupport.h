#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "support/RaisedFailure.h"
#include "support/TestFiles.h"

// The files of the temporary folder that match pattern and were not there when the watch
// began: what a test left behind.
class TempFolderWatch {
 public:
  explicit TempFolderWatch(std::string pattern = "*") : pattern_(std::move(pattern)) {
    before_ = ListFiles(TempFolder(), pattern_);
    std::sort(before_.begin(), before_.end());
  }
  std::vector<std::string> NewFiles() const {
    std::vector<std::string> now = ListFiles(TempFolder(), pattern_);
    std::sort(now.begin(), now.end());
    std::vector<std::string> added;
    std::set_difference(now.begin(), now.end(), before_.begin(), before_.end(), std::back_inserter(added));
    return added;
  }

 private:
  std::string pattern_;
  std::vector<std::string> before_;
};

inline std::string FileNameOf(const std::string& path) {
  std::size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the closing backslash: "C:\Temp\a.dll" gives "C:\Temp\", and FileNameOf gives the rest. A
// path without a backslash gives an empty string.
inline std::string FolderOf(const std::string& path) {
  std::size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

constexpr const char* kInstallerPackage = "installer.msi";
constexpr const char* kInstallerProductCode = "{3F1D8A52-7C64-4E0B-9A2E-5B7C9D1E0301}";
