// zelk-run PACKAGE.msi DLLn [--deferred] [NAME=VALUE ...]: one action of a package, run in
// this process as the installer would run it, so that it can be repeated in seconds and
// under a debugger. Zelk's code is linked into the program, not loaded from the package.
#include <cstdio>
#include <exception>
#include <string>

#include "base/ZelkVersion.h"
#include "run/ActionRun.h"
#include "run/RunOptions.h"

namespace {

constexpr const char* kUsage =
    "usage: zelk-run PACKAGE.msi DLLn [--deferred] [NAME=VALUE ...]\n"
    "       zelk-run --version\n"
    "  runs ZelkStartup, the action DLLn and ZelkCleanup of the package in this process\n"
    "  (nothing is installed), prints their log lines and the properties the action writes\n"
    "  back, and exits with the action's result (0 or 1603; 2 when it could not be run).\n"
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
  try {
    return RunOneAction(options);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "zelk-run: %s\n", failure.what());
  }
  return kRunNotStarted;
}
