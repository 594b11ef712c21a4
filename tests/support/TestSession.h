#pragma once
#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <string>

// The folder of the built fixtures (test modules, packages), as Wine's programs see it.
std::string FixturePath(const std::string& name);

// A real install session on a package of the fixture folder (MsiOpenPackageEx), closed when
// the object goes. The package is opened in place; nothing is installed.
class TestSession {
 public:
  explicit TestSession(const std::string& packageFile);
  ~TestSession();
  TestSession(const TestSession&) = delete;
  TestSession& operator=(const TestSession&) = delete;

  MSIHANDLE Handle() const { return session_; }
  std::string Property(const char* name) const;
  void SetProperty(const char* name, const char* value);
  // Runs the costing actions, after which target folders can be asked for.
  void RunCosting();

 private:
  MSIHANDLE session_ = 0;
};
