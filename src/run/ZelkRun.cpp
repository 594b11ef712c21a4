// zelk-run PACKAGE.msi DLLn [--deferred] [NAME=VALUE ...]: one action of a package, run as
// the installer would run it, so that it can be repeated in seconds and under a debugger.
// Zelk's code is linked into the program, not loaded from the package. The action runs in a
// child process of this program, which this one watches: a called function that ends its
// process still gets the installer's answer, and leaves nothing behind. Under a debugger the
// action runs in this process, where the debugger reaches the called function.
#include <windows.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/ZelkVersion.h"
#include "run/ActionRun.h"
#include "run/ChildRun.h"
#include "run/RunOptions.h"

namespace {

constexpr const char* kUsage =
    "usage: zelk-run PACKAGE.msi DLLn [--deferred] [NAME=VALUE ...]\n"
    "       zelk-run --version\n"
    "  runs ZelkStartup, the action DLLn and ZelkCleanup of the package (nothing is\n"
    "  installed), prints their log lines and the properties the action writes back, and\n"
    "  exits with the action's result (0 or 1603, also when the called function ends the\n"
    "  process; 2 when it could not be run).\n"
    "  --deferred    run the action as from the installation script\n"
    "  NAME=VALUE    set a property before costing\n";

}  // namespace

int main(int argc, char** argv) {
  RunOptions options;
  std::string error;
  if (!ParseRunOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "zelk-run: %s\n%s", error.c_str(), kUsage);
    return kRunNotStarted;
  }
  if (options.version) {
    std::printf("zelk-run %s (%s)\n", kZelkVersion, kZelkWidth);
    return 0;
  }
  if (options.childLedger) return RunAsChild(options);
  try {
    if (IsDebuggerPresent()) return RunOneAction(options);
    return RunInChildProcess(options, std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "zelk-run: %s\n", failure.what());
  }
  return kRunNotStarted;
}
