#include <windows.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "base/ActionLog.h"
#include "invoke/GuardedCall.h"
#include "invoke/InvokePlatform.h"
#include "invoke/ModuleFacts.h"
#include "invoke/ModuleSearch.h"

namespace {

// Copies a text that a callee handed back. It runs through GuardedCall like a callee, so
// that an address that cannot be read (or a text that runs into such memory) faults inside
// the fault frame instead of ending the process.
ArgWord __stdcall CopyBoundedText(ArgWord address, ArgWord buffer, ArgWord size) {
  const volatile char* from = reinterpret_cast<const volatile char*>(address);
  char* to = reinterpret_cast<char*>(buffer);
  ArgWord copied = 0;
  for (char c; copied + 1 < size && (c = from[copied]) != '\0'; ++copied) to[copied] = c;
  to[copied] = '\0';
  return copied;
}

ArgWord __stdcall CopyBoundedWideText(ArgWord address, ArgWord buffer, ArgWord size) {
  const volatile wchar_t* from = reinterpret_cast<const volatile wchar_t*>(address);
  wchar_t* to = reinterpret_cast<wchar_t*>(buffer);
  ArgWord copied = 0;
  for (wchar_t c; copied + 1 < size && (c = from[copied]) != L'\0'; ++copied) to[copied] = c;
  to[copied] = L'\0';
  return copied;
}

// Runs one of the bounded copies inside the fault frame; false when it faulted.
bool GuardedCopy(void* copy, ArgWord address, void* buffer, std::size_t size) {
  const ArgWord words[] = {address, reinterpret_cast<ArgWord>(buffer), size};
  GuardedCallResult outcome{};
  GuardedCall(copy, words, 3, 0, &outcome);
  return !outcome.faulted;
}

// The loader takes search flags where kernel32 has AddDllDirectory: the two came together,
// and a system without them refuses the flags.
bool LoaderTakesSearchFlags() {
  static const bool supported = [] {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    return kernel && GetProcAddress(kernel, "AddDllDirectory") != nullptr;
  }();
  return supported;
}

// Whether a callee that may remove its own words (32-bit x86) does so: the primitive's own
// test is the stdcall one.
constexpr bool kCalleeMayRemoveWords = sizeof(void*) == 4;

// The primitive's test holds a stdcall callee to removing every word pushed. A cdecl callee
// removes none: the stack pointer must be exactly where it was right after the push, and the
// words are then removed here (the primitive puts the stack pointer back either way). Where
// the caller always removes the words (x64) there is one convention and the primitive's test
// is the whole of it.
bool StackAsConventionDemands(const GuardedCallResult& guarded, CallConvention convention) {
  if (guarded.faulted) return false;
  if (convention == CallConvention::kCdecl && kCalleeMayRemoveWords)
    return guarded.bytesRemoved == 0 && !guarded.frameDamaged;
  return guarded.balanced != 0;
}

CallOutcome OutcomeOf(const GuardedCallResult& guarded, CallConvention convention) {
  CallOutcome outcome;
  outcome.result = guarded.result;
  outcome.stackBalanced = StackAsConventionDemands(guarded, convention);
  outcome.bytesPushed = guarded.bytesPushed;
  outcome.bytesRemoved = guarded.bytesRemoved;
  outcome.faulted = guarded.faulted != 0;
  outcome.lastError = guarded.lastError;
  if (outcome.faulted) {
    CalleeFault& fault = outcome.fault;
    fault.code = guarded.faultCode;
    fault.address = guarded.faultAddress;
    fault.hasAccess =
        (guarded.faultCode == EXCEPTION_ACCESS_VIOLATION || guarded.faultCode == EXCEPTION_IN_PAGE_ERROR) &&
        guarded.faultParameterCount >= 2;
    if (fault.hasAccess) {
      fault.accessKind = guarded.faultParameters[0];
      fault.accessTarget = guarded.faultParameters[1];
    }
  }
  return outcome;
}

// Whether the loader, loading the module at modulePath by plan, finds the module it imports
// as name: one already loaded, or a file in the folders of that search (the module's own
// folder only where the plan searches it), mapped as data, so that no code of it runs.
bool DependencyFound(const char* name, const char* modulePath, const ModuleLoadPlan& plan) {
  if (GetModuleHandleA(name)) return true;
  if (plan.flags & kSearchDllLoadDir) {
    std::string beside(modulePath);
    const std::size_t slash = beside.find_last_of("\\/");
    beside = (slash == std::string::npos ? std::string() : beside.substr(0, slash + 1)) + name;
    const DWORD attributes = GetFileAttributesA(beside.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
  }
  const DWORD asData = LOAD_LIBRARY_AS_DATAFILE;
  HMODULE found = plan.withSearchFlags ? LoadLibraryExA(name, nullptr, asData | (plan.flags & ~kSearchDllLoadDir))
                                       : LoadLibraryExA(name, nullptr, asData);
  if (!found) return false;
  FreeLibrary(found);
  return true;
}

class WindowsInvokePlatform final : public InvokePlatform {
 public:
  ModuleHandle FindLoadedModule(const char* fileName) override {
    // A path that ends in a backslash leaves an empty name: it names no module, so it is not
    // handed to the loader's lookup at all.
    if (fileName[0] == '\0') return nullptr;
    return GetModuleHandleA(fileName);
  }

  ModuleHandle LoadModule(const char* path, DependencySearch search, ModuleLoadError& error) override {
    ModuleLoadPlan plan = PlanModuleLoad(path, search, LoaderTakesSearchFlags());
    HMODULE module = plan.withSearchFlags ? LoadLibraryExA(path, nullptr, plan.flags) : LoadLibraryA(path);
    if (module) return module;
    error.code = GetLastError();
    DWORD attributes = IsFullPath(path) ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
    error.fileFound = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (error.fileFound) error.fileRead = ReadModuleFileMachine(path, error.machine);
    if (error.fileFound && error.code == ERROR_MOD_NOT_FOUND) {
      std::vector<std::string> imports;
      error.importsRead = ReadModuleFileImports(path, imports);
      for (const std::string& name : imports)
        if (!DependencyFound(name.c_str(), path, plan)) error.importsNotFound.push_back(name);
    }
    return nullptr;
  }

  EntryAddress FindExport(ModuleHandle module, const char* name) override {
    return reinterpret_cast<EntryAddress>(GetProcAddress(static_cast<HMODULE>(module), name));
  }

  // The module's detach code runs here, possibly after it faulted: a fault in it must not
  // end the process either, so the release runs inside the fault frame too.
  void ReleaseModule(ModuleHandle module) override {
    const ArgWord words[] = {reinterpret_cast<ArgWord>(module)};
    GuardedCallResult outcome{};
    GuardedCall(reinterpret_cast<void*>(&FreeLibrary), words, 1, 0, &outcome);
  }

  CallOutcome Call(EntryAddress entry, const ArgWord* words, std::size_t count, CallConvention convention,
                   bool breakBeforeCall) override {
    GuardedCallResult outcome{};
    GuardedCall(entry, words, count, breakBeforeCall ? 1 : 0, &outcome);
    // An overflow used up the thread's stack guard page; without it the next overflow on
    // this thread raises nothing and ends the process. Put it back now that the stack is
    // unwound.
    if (outcome.faulted && outcome.faultCode == static_cast<std::uint32_t>(EXCEPTION_STACK_OVERFLOW)) {
      int restored = _resetstkoflw();
      if (!restored) ActionLog::Write("the stack guard page could not be restored after the overflow");
    }
    return OutcomeOf(outcome, convention);
  }

  // A part copied before a fault is no text of the callee's: the buffer is emptied then.
  bool CopyText(ArgWord address, char* buffer, std::size_t size) override {
    if (size == 0) return false;
    buffer[0] = '\0';
    if (GuardedCopy(reinterpret_cast<void*>(&CopyBoundedText), address, buffer, size)) return true;
    buffer[0] = '\0';
    return false;
  }

  bool CopyWideText(ArgWord address, wchar_t* buffer, std::size_t size) override {
    if (size == 0) return false;
    buffer[0] = L'\0';
    if (GuardedCopy(reinterpret_cast<void*>(&CopyBoundedWideText), address, buffer, size)) return true;
    buffer[0] = L'\0';
    return false;
  }

  std::vector<std::string> ExportNames(ModuleHandle module) override { return LoadedModuleExportNames(module); }
  std::string CodeLocation(std::uintptr_t address) override { return ModuleOffsetText(address); }
};

}  // namespace

InvokePlatform& InvokePlatform::Platform() {
  static WindowsInvokePlatform platform;
  return platform;
}
