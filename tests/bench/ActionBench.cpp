// One action with a "Local" module against its floor in the same process: what any caller
// of the function pays (the staged file's bytes read, the module loaded, the export found,
// the call with the same argument words, the module released).
#include "BenchSupport.h"
#include "Breakdown.h"

#include <msiquery.h>

#include <cstdio>
#include <stdexcept>

#include "BenchTable.h"
#include "front/Dispatcher.h"

namespace {

using Combine6 = unsigned(__stdcall*)(unsigned, unsigned, const char*, const void*, unsigned, unsigned);

constexpr unsigned kBenchWord = 7;  // the package's BENCH_WORD

// The words the action builds from section n's Arg0 .. Arg5, made by hand.
unsigned CallLikeTheAction(const std::string& module, int n, MSIHANDLE session) {
  HMODULE loaded = LoadLibraryA(module.c_str());
  if (!loaded) throw std::runtime_error("cannot load " + module);
  auto function = reinterpret_cast<Combine6>(reinterpret_cast<void*>(GetProcAddress(loaded, "Combine6")));
  if (!function) throw std::runtime_error("no Combine6 in " + module);
  char text[16];
  std::snprintf(text, sizeof text, "bench%d", n);
  unsigned result = function(static_cast<unsigned>(n), 0x10, text, nullptr, kBenchWord, session);
  FreeLibrary(loaded);
  return result;
}

}  // namespace

void RunActionBench(int sections, const BenchOptions& options) {
  BenchSession session("bench-" + std::to_string(sections) + ".msi");
  const std::string staged = session.StagedPath();
  WriteWholeFile(staged, ReadWholeFile(BenchFixture("bench-local-" + std::to_string(sections) + ".ini")));
  const std::string module = BenchFixture("zelk_bench_module.dll");

  int next = 0;
  char section[16];
  auto action = [&] {
    std::snprintf(section, sizeof section, "DLL%d", next);
    next = (next + 1) % sections;
    if (DispatchAction(session.Handle(), section) != ERROR_SUCCESS)
      throw std::runtime_error(std::string("the action of ") + section + " failed");
  };
  // The floor walks the sections in the same turn.
  int nextFloor = 0;
  unsigned sink = 0;
  auto floor = [&] {
    int n = nextFloor;
    nextFloor = (nextFloor + 1) % sections;
    sink += static_cast<unsigned>(ReadWholeFile(staged).size());
    sink += CallLikeTheAction(module, n, session.Handle());
  };
  PairTiming timing = MedianSecondsPerCallInTurns(action, floor, options.plan);

  // The action's own result went back to its property: it did the whole road.
  char result[32] = "";
  DWORD size = sizeof result;
  MsiGetPropertyA(session.Handle(), "BENCH_RESULT", result, &size);
  if (result[0] == '\0' || result[0] == '0') throw std::runtime_error("the action left no result");

  if (options.breakdown) {
    Breakdown breakdown;
    double total = 0;
    {
      TimedFileSystem files(breakdown);
      TimedInstaller installer(breakdown);
      TimedInvocation invocation(breakdown);
      const double start = Now();
      for (int n = 0; n < 10; ++n) {
        std::snprintf(section, sizeof section, "DLL%d", n * (sections / 10));
        DispatchAction(session.Handle(), section);
      }
      total = Now() - start;
    }
    breakdown.Print(("ten actions on " + std::to_string(sections) + " sections").c_str(), total);
  }
  DeleteFileA(staged.c_str());
  if (sink == 0) throw std::runtime_error("the floor did nothing");

  PrintRow(BenchRow{"one action, Local module", sections, timing.a * 1e6, timing.b * 1e6, "us",
                    "DispatchAction vs read file + load + resolve + call + free; target <= 2 at 1001",
                    timing.ratio});
}
