// Start-up on a package whose sections are in turn "Installed", "Binary" targeted by an
// in-script CustomAction row, and "Local"; clean-up after every run, outside the timing.
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "BenchSupport.h"
#include "BenchTable.h"
#include "front/FileSystemApi.h"
#include "front/Startup.h"
#include "ini/IniFile.h"

namespace {

// The platform's file operations, with the time spent in profile writes counted.
class TimedProfileWrites final : public FileSystemApi {
 public:
  TimedProfileWrites() : real_(FileSystemApi::Platform()), override_(*this) {}

  int writes = 0;
  double writeSeconds = 0;

  DWORD GetTempFolder(DWORD size, char* buffer) override { return real_.GetTempFolder(size, buffer); }
  UINT CreateUniqueFile(const char* folder, const char* prefix, char* path) override {
    return real_.CreateUniqueFile(folder, prefix, path);
  }
  HANDLE OpenForReading(const char* path) override { return real_.OpenForReading(path); }
  HANDLE CreateForWriting(const char* path) override { return real_.CreateForWriting(path); }
  DWORD FileSize(HANDLE file) override { return real_.FileSize(file); }
  BOOL ReadBytes(HANDLE file, void* buffer, DWORD count, DWORD* read) override {
    return real_.ReadBytes(file, buffer, count, read);
  }
  BOOL WriteBytes(HANDLE file, const void* data, DWORD count, DWORD* written) override {
    return real_.WriteBytes(file, data, count, written);
  }
  BOOL CloseFile(HANDLE file) override { return real_.CloseFile(file); }
  BOOL RemoveFile(const char* path) override { return real_.RemoveFile(path); }
  BOOL WriteProfileEntry(const char* section, const char* key, const char* value, const char* path) override {
    const double start = Now();
    BOOL written = real_.WriteProfileEntry(section, key, value, path);
    writeSeconds += Now() - start;
    ++writes;
    return written;
  }
  DWORD LastError() override { return real_.LastError(); }

 private:
  FileSystemApi& real_;
  Seam<FileSystemApi>::Override override_;
};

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

// Clean-up, and the debugger settings copy that start-up leaves by design.
void Cleanup(const BenchSession& session) {
  std::string debuggerCopy = Entry(session.StagedPath(), "MsiDebugger", "VNMsiDbgINI");
  RunCleanup(session.Handle());
  if (!debuggerCopy.empty()) DeleteFileA(debuggerCopy.c_str());
}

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
  if (GetFileAttributesA(copy.c_str()) != INVALID_FILE_ATTRIBUTES)
    throw std::runtime_error("clean-up left " + copy);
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
    TimedProfileWrites timed;
    const double start = Now();
    Startup(session);
    const double total = Now() - start;
    Cleanup(session);
    std::printf("# start-up of %d sections: %.1f ms, of which %d profile writes %.1f ms\n", sections, total * 1e3,
                timed.writes, timed.writeSeconds * 1e3);
  }
  return seconds;
}
