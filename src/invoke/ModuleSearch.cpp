#include "invoke/ModuleSearch.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool IsFullPath(const char* path) {
  // Each test runs only if the one before it matched, so a shorter path is not read past its
  // terminator.
  if (IsDriveLetter(path[0]) && path[1] == ':' && IsSeparator(path[2])) return true;
  return IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] != '\0' && !IsSeparator(path[2]);
}

ModuleLoadPlan PlanModuleLoad(const char* path, DependencySearch search, bool flagsSupported) {
  ModuleLoadPlan plan;
  if (!flagsSupported) return plan;
  plan.withSearchFlags = true;
  plan.flags = IsFullPath(path) && search == DependencySearch::WithModuleFolder ? kSearchDllLoadDir | kSearchSystem32
                                                                                : kSearchDefaultDirs;
  return plan;
}
