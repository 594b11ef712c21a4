// The keys that one action reads, looked up in a staged description file: CIniFile (load,
// then every key) against the platform's own profile reader asked for the same keys.
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "BenchSupport.h"
#include "BenchTable.h"
#include "Breakdown.h"
#include "ini/IniFile.h"

namespace {

// In the order the dispatcher reads them; Arg6 is the empty entry that ends the arguments.
const char* const kActionKeys[] = {"Silent", "Module", "Source", "Func", "Return", "Arg0",
                                   "Arg1",   "Arg2",   "Arg3",   "Arg4", "Arg5",   "Arg6"};

}  // namespace

void RunLookupBench(int sections, const BenchOptions& options) {
  const std::string path = TemporaryFolder() + "bench-lookups.ini";
  WriteWholeFile(path, ReadWholeFile(BenchFixture("bench-local-" + std::to_string(sections) + ".ini")));

  // Both readers must see the same values, or the comparison means nothing.
  {
    CIniFile ini;
    ini.Load(path.c_str());
    char ours[260];
    char theirs[260];
    for (const char* key : kActionKeys) {
      ini.GetString("DLL1", key, "", ours, sizeof ours);
      GetPrivateProfileStringA("DLL1", key, "", theirs, sizeof theirs, path.c_str());
      if (std::strcmp(ours, theirs) != 0)
        throw std::runtime_error(std::string("the readers disagree on ") + key + ": " + ours + " / " + theirs);
    }
  }

  // Every call reads another section, so that neither reader is timed on one place alone.
  int next = 0;
  auto nextSection = [&](char* name) {
    std::snprintf(name, 16, "DLL%d", next);
    next = (next + 1) % sections;
  };
  char value[260];
  char section[16];

  int nextPlatform = 0;
  char platformValue[260];
  char platformSection[16];
  PairTiming timing = MedianSecondsPerCallInTurns(
      [&] {
        nextSection(section);
        CIniFile ini;
        ini.Load(path.c_str());
        for (const char* key : kActionKeys) ini.GetString(section, key, "", value, sizeof value);
        ini.GetString("MsiDebugger", "VNMsiDbgINI", "", value, sizeof value);
      },
      [&] {
        std::snprintf(platformSection, sizeof platformSection, "DLL%d", nextPlatform);
        nextPlatform = (nextPlatform + 1) % sections;
        for (const char* key : kActionKeys)
          GetPrivateProfileStringA(platformSection, key, "", platformValue, sizeof platformValue, path.c_str());
        GetPrivateProfileStringA("MsiDebugger", "VNMsiDbgINI", "", platformValue, sizeof platformValue, path.c_str());
      },
      options.plan);
  if (options.breakdown) {
    Breakdown breakdown;
    double total = 0;
    {
      TimedFileSystem files(breakdown);
      const double start = Now();
      for (int n = 0; n < 20; ++n) {
        CIniFile ini;
        breakdown.Timed("CIniFile::Load (without its file calls)", [&] { return ini.Load(path.c_str()); });
        breakdown.Timed("CIniFile::GetString", [&] { return ini.GetString("DLL1", "Arg5", "", value, sizeof value); });
      }
      total = Now() - start;
    }
    breakdown.Print(("twenty loads of " + std::to_string(sections) + " sections").c_str(), total);
  }
  DeleteFileA(path.c_str());

  PrintRow(BenchRow{"lookups of one action (Wine)", sections, timing.a * 1e6, timing.b * 1e6, "us",
                    "CIniFile load + 13 keys vs GetPrivateProfileStringA of the same keys", timing.ratio});
}
