// The benchmark program: prints one row per measurement and section count (see BenchTable.h).
//   zelk_bench [--quick] [--breakdown] [lookups] [action] [startup]
// Without names, all three run.
#include <windows.h>
#include <msi.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <map>

#include "BenchSupport.h"
#include "BenchTable.h"

namespace {

// 101 must stay in this list, because RunStartupRows takes its time as the reference for each row.
const int kSectionCounts[] = {11, 101, 1001};

void RunStartupRows(const BenchOptions& options) {
  std::map<int, double> seconds;
  // All counts are timed before a row is printed, since the row for 11 already needs the figure
  // for 101. With 0.002 s at 101 and 0.012 s at 1001, the last row shows 12.0 against 2.0 ms, a
  // ratio of 6.00 and 12.0 us per section.
  for (int sections : kSectionCounts) seconds[sections] = StartupSeconds(sections, options);
  for (int sections : kSectionCounts) {
    char note[128];
    std::snprintf(note, sizeof note, "%.1f us per section; reference: 101 sections; target <= 12 at 1001",
                  seconds[sections] / sections * 1e6);
    PrintRow(BenchRow{"start-up, mixed sources", sections, seconds[sections] * 1e3, seconds[101] * 1e3, "ms", note});
  }
}

}  // namespace

int main(int argc, char** argv) {
  BenchOptions options;
  bool lookups = false, action = false, startup = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0)
      options.plan = TimingPlan{3, 0.03};
    else if (std::strcmp(argv[i], "--breakdown") == 0)
      options.breakdown = true;
    else if (std::strcmp(argv[i], "lookups") == 0)
      lookups = true;
    else if (std::strcmp(argv[i], "action") == 0)
      action = true;
    else if (std::strcmp(argv[i], "startup") == 0)
      startup = true;
    else {
      std::fprintf(stderr, "usage: zelk_bench [--quick] [--breakdown] [lookups] [action] [startup]\n");
      return 2;
    }
  }
  if (!lookups && !action && !startup) lookups = action = startup = true;

  BenchTemporaryFolder temporaryFolder;
  MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
  try {
    if (lookups)
      for (int sections : kSectionCounts) RunLookupBench(sections, options);
    if (action)
      for (int sections : kSectionCounts) RunActionBench(sections, options);
    if (startup) RunStartupRows(options);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "zelk_bench: %s\n", failure.what());
    return 1;
  }
  return 0;
}
