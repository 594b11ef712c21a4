#include "support/TestSession.h"

#include <stdexcept>
#include <vector>

std::string FixturePath(const std::string& name) { return std::string(ZELK_FIXTURE_DIR) + "\\" + name; }

TestSession::TestSession(const std::string& packageFile) {
  MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
  std::string path = FixturePath(packageFile);
  UINT answer = MsiOpenPackageExA(path.c_str(), MSIOPENPACKAGEFLAGS_IGNOREMACHINESTATE, &session_);
  if (answer != ERROR_SUCCESS)
    throw std::runtime_error("MsiOpenPackageEx(" + path + ") answered " + std::to_string(answer));
}

TestSession::~TestSession() {
  if (session_) MsiCloseHandle(session_);
}

std::string TestSession::Property(const char* name) const {
  DWORD size = 0;
  char probe[1] = "";
  // With size 0 this call only reports the length; an unset property counts as empty, not as an
  // error.
  UINT answer = MsiGetPropertyA(session_, name, probe, &size);
  if (answer != ERROR_MORE_DATA && answer != ERROR_SUCCESS)
    throw std::runtime_error(std::string("MsiGetProperty(") + name + ") failed");
  // For "abc" the probe leaves size at 3, so 4 goes in to fit the terminator and 3 comes back.
  std::vector<char> value(size + 1);
  size = static_cast<DWORD>(value.size());
  if (MsiGetPropertyA(session_, name, value.data(), &size) != ERROR_SUCCESS)
    throw std::runtime_error(std::string("MsiGetProperty(") + name + ") failed");
  return std::string(value.data(), size);
}

void TestSession::SetProperty(const char* name, const char* value) {
  if (MsiSetPropertyA(session_, name, value) != ERROR_SUCCESS)
    throw std::runtime_error(std::string("MsiSetProperty(") + name + ") failed");
}

void TestSession::RunCosting() {
  for (const char* action : {"CostInitialize", "FileCost", "CostFinalize"}) {
    UINT answer = MsiDoActionA(session_, action);
    if (answer != ERROR_SUCCESS) throw std::runtime_error(std::string(action) + " answered " + std::to_string(answer));
  }
}
