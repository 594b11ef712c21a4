// Start-up on a package whose sections are in turn "Installed", "Binary" targeted by an
// in-script CustomAction row, and "Local"; clean-up after every run, outside the timing.
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "BenchSupport.h"
#include "BenchTable.h"
#include "Breakdown.h"
#include "base/FileSystemApi.h"
#include "ini/IniFile.h"
#include "stage/Startup.h"

namespace {

std::string Entry(const std::string& path, const char* section, const char* key) {
  CIniFile ini;
  ini.Load(path.c_str());
  char value[260] = "";
  ini.GetString(section, key, "", value, sizeof value);
  return value;
}

void Startup(const BenchSession& session) {
  if (RunStartup(session.Handle()) != ERROR_SUCCESS) throw std::runtime_error("start-up failed");
}

void Cleanup(const BenchSession& session) { RunCleanup(session.Handle()); }

// One run must have done the whole walk, or the timing would flatter it.
void CheckOneRun(const BenchSession& session, int sections) {
  Startup(session);
  const std::string staged = session.StagedPath();
  const std::string last = "DLL" + std::to_string((sections - 2) / 3 * 3 + 1);  // the last in-script one
  std::string source = Entry(staged, last.c_str(), "Source");
  std::string copy = source.rfind("BinaryDefered,", 0) == 0 ? source.substr(std::strlen("BinaryDefered,")) : "";
  if (copy.empty() || GetFileAttributesA(copy.c_str()) == INVALID_FILE_ATTRIBUTES)
    throw std::runtime_error("start-up made no copy for " + last + ": " + source);
  if (Entry(staged, "FileComponent", "BenchFile0").empty())
    throw std::runtime_error("start-up recorded no component for BenchFile0");
  Cleanup(session);
  if (GetFileAttributesA(copy.c_str()) != INVALID_FILE_ATTRIBUTES) throw std::runtime_error("clean-up left " + copy);
}

}  // namespace

double StartupSeconds(int sections, const BenchOptions& options) {
  BenchSession session("bench-" + std::to_string(sections) + ".msi");
  CheckOneRun(session, sections);

  double seconds = MedianSecondsOfTimedPart(
      [&] {
        const double start = Now();
        Startup(session);
        const double elapsed = Now() - start;
        Cleanup(session);
        return elapsed;
      },
      options.plan);

  if (options.breakdown) {
    Breakdown breakdown;
    double total = 0;
    {
      TimedFileSystem files(breakdown);
      TimedInstaller installer(breakdown);
      const double start = Now();
      Startup(session);
      total = Now() - start;
    }
    Cleanup(session);
    breakdown.Print(("start-up of " + std::to_string(sections) + " sections").c_str(), total);
  }
  return seconds;
}
