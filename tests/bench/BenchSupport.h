#pragma once
#include <windows.h>
#include <msi.h>

#include <string>

#include "Timing.h"

// Where the generated fixtures are, as Wine's programs see the folder.
std::string BenchFixture(const std::string& name);
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
std::string TemporaryFolder();  // with its trailing backslash

// The benchmark's own temporary folder (TMP and TEMP point at it while it lives), removed
// with what is left in it; start-up's copies of one run never meet another program's.
class BenchTemporaryFolder {
 public:
  BenchTemporaryFolder();
  ~BenchTemporaryFolder();
  BenchTemporaryFolder(const BenchTemporaryFolder&) = delete;
  BenchTemporaryFolder& operator=(const BenchTemporaryFolder&) = delete;

 private:
  std::string path_;
};

// A real install session on a generated package (MsiOpenPackageEx), closed when it goes.
class BenchSession {
 public:
  explicit BenchSession(const std::string& package);
  ~BenchSession();
  BenchSession(const BenchSession&) = delete;
  BenchSession& operator=(const BenchSession&) = delete;

  MSIHANDLE Handle() const { return session_; }
  // DLL_<ProductCode>.ini in the temporary folder, where start-up stages the description.
  std::string StagedPath() const;

 private:
  MSIHANDLE session_ = 0;
};

// What the run of one benchmark needs to know.
struct BenchOptions {
  TimingPlan plan;
  bool breakdown = false;  // also print where start-up's time goes
};

void RunLookupBench(int sections, const BenchOptions& options);
void RunActionBench(int sections, const BenchOptions& options);
double StartupSeconds(int sections, const BenchOptions& options);  // median of one start-up
