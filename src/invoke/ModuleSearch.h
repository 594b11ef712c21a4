#pragma once
#include <cstdint>

// Where the loader looks for the modules that a loaded module needs.
enum class DependencySearch {
  // The module's own folder first, then the system folder: a module installed or named by
  // the package brings what it needs beside it.
  WithModuleFolder,
  // The application's folder and the system folder only: the module is a temporary copy,
  // and its folder is one that other processes can write to.
  SystemAndApplication,
};

// The loader's search flags (LOAD_LIBRARY_SEARCH_*), as the system numbers them.
constexpr std::uint32_t kSearchDllLoadDir = 0x00000100;
constexpr std::uint32_t kSearchApplicationDir = 0x00000200;
constexpr std::uint32_t kSearchSystem32 = 0x00000800;
// The application's folder, the system folder and the folders the host process added.
constexpr std::uint32_t kSearchDefaultDirs = 0x00001000;

// How one module is loaded: with search flags (LoadLibraryExA), or, where the system has
// none, the plain call that searches the current folder and PATH as well (LoadLibraryA).
struct ModuleLoadPlan {
  bool withSearchFlags = false;
  std::uint32_t flags = 0;
};

// A drive path ("C:\...", "C:/...") or a share ("\\server\..."): a path that names one
// file whatever the current folder. Only such a path may be loaded with its own folder.
bool IsFullPath(const char* path);

// A full path loads from itself, a bare name or relative path is searched for in the
// application's and the system folder; the dependencies are searched as search says (a
// name that is no full path has no folder of its own). Never the current folder or PATH,
// where flagsSupported.
ModuleLoadPlan PlanModuleLoad(const char* path, DependencySearch search, bool flagsSupported);
