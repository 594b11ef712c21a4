// One action with a "Local" module against its floor in the same process: what any caller
// of the function pays. Two pairs: a module of its own (the staged file's bytes read, the
// module loaded, the export found, the call with the same argument words, the module
// released), and a module that the process has loaded already (lstrlenA of kernel32.dll:
// the bytes read, the module looked up by name, the export found, the call), where the
// action's own work is all there is beside the floor.
#include "BenchSupport.h"
#include "Breakdown.h"

#include <msiquery.h>

#include <cstdio>
#include <functional>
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

// The floor of an action on a module that is loaded already.
unsigned CallLikeTheLoadedAction(int n) {
  HMODULE loaded = GetModuleHandleA("kernel32.dll");
  if (!loaded) throw std::runtime_error("kernel32.dll is not loaded");
  auto function =
      reinterpret_cast<int(WINAPI*)(const char*)>(reinterpret_cast<void*>(GetProcAddress(loaded, "lstrlenA")));
  if (!function) throw std::runtime_error("no lstrlenA in kernel32.dll");
  char text[16];
  std::snprintf(text, sizeof text, "bench%d", n);
  return static_cast<unsigned>(function(text));
}

// Actions DLL0, DLL1, ... of the staged file from fixture, in turns with floorCall(n) of the
// same sections, each turn reading the staged file too.
PairTiming TimeActionsAgainstFloor(int sections, const std::string& fixture,
                                   const std::function<unsigned(int, MSIHANDLE)>& floorCall,
                                   const BenchOptions& options) {
  BenchSession session("bench-" + std::to_string(sections) + ".msi");
  const std::string staged = session.StagedPath();
  WriteWholeFile(staged, ReadWholeFile(BenchFixture(fixture)));
  MsiSetPropertyA(session.Handle(), "BENCH_RESULT", "");

  int next = 0;
  char section[16];
  auto action = [&] {
    std::snprintf(section, sizeof section, "DLL%d", next);
    next = (next + 1) % sections;
    if (DispatchAction(session.Handle(), section) != ERROR_SUCCESS)
      throw std::runtime_error(std::string("the action of ") + section + " failed");
  };
  int nextFloor = 0;
  unsigned sink = 0;
  auto floor = [&] {
    int n = nextFloor;
    nextFloor = (nextFloor + 1) % sections;
    sink += static_cast<unsigned>(ReadWholeFile(staged).size());
    sink += floorCall(n, session.Handle());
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
      TimedPageMemory pages(breakdown);
      TimedDebugging debugging(breakdown);
      const double start = Now();
      for (int n = 0; n < 10; ++n) {
        std::snprintf(section, sizeof section, "DLL%d", n * (sections / 10));
        DispatchAction(session.Handle(), section);
      }
      total = Now() - start;
    }
    breakdown.Print(("ten actions of " + fixture).c_str(), total);
  }
  DeleteFileA(staged.c_str());
  if (sink == 0) throw std::runtime_error("the floor did nothing");
  return timing;
}

}  // namespace

void RunActionBench(int sections, const BenchOptions& options) {
  const std::string count = std::to_string(sections);
  const std::string module = BenchFixture("zelk_bench_module.dll");
  PairTiming own = TimeActionsAgainstFloor(
      sections, "bench-local-" + count + ".ini",
      [&](int n, MSIHANDLE session) { return CallLikeTheAction(module, n, session); }, options);
  PrintRow(BenchRow{"one action, Local module", sections, own.a * 1e6, own.b * 1e6, "us",
                    "DispatchAction vs read file + load + resolve + call + free", own.ratio});
  PairTiming loaded = TimeActionsAgainstFloor(
      sections, "bench-loaded-" + count + ".ini", [](int n, MSIHANDLE) { return CallLikeTheLoadedAction(n); }, options);
  PrintRow(BenchRow{"one action, module loaded already", sections, loaded.a * 1e6, loaded.b * 1e6, "us",
                    "DispatchAction vs read file + GetModuleHandleA + resolve + call; target <= 2", loaded.ratio});
  // The action on a loaded module beside both floors, for the summary of the bench script:
  // "floors|sections|action|floor with a module of its own|floor with the module loaded|ratio".
  std::printf("floors|%d|%.1f|%.1f|%.1f|%.2f\n", sections, loaded.a * 1e6, own.b * 1e6, loaded.b * 1e6, loaded.ratio);
  std::fflush(stdout);
}
