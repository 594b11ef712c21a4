#pragma once
#include <windows.h>
#include <msi.h>

#include <string>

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
