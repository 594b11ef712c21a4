#pragma once
#include <windows.h>
#include <msi.h>

#include <string>

// One entry of an INI file as the platform's own profile reader sees it.
std::string ReadProfileEntry(const std::string& path, const char* section, const char* key);

// Writes the staged description file of the session's product into the temporary folder,
// as start-up would leave it, and removes it again.
class StagedFileFixture {
 public:
  StagedFileFixture(MSIHANDLE session, const std::string& content);
  ~StagedFileFixture();
  StagedFileFixture(const StagedFileFixture&) = delete;
  StagedFileFixture& operator=(const StagedFileFixture&) = delete;

  const std::string& Path() const { return path_; }
  static std::string PathFor(MSIHANDLE session);

 private:
  std::string path_;
};
