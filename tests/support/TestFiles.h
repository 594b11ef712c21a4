#pragma once
#include <string>
#include <vector>

// The temporary folder as the module sees it, with its trailing backslash.
std::string TempFolder();
bool FileExists(const std::string& path);
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// Names of the files in folder (not recursive), matching pattern ("*" for all).
std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern = "*");

// A folder of its own under the temporary folder for one test, removed with its files.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};
