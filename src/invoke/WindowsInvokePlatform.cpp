#include <windows.h>

#include "invoke/GuardedCall.h"
#include "invoke/InvokePlatform.h"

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

CallOutcome OutcomeOf(const GuardedCallResult& guarded) {
  CallOutcome outcome;
  outcome.result = guarded.result;
  outcome.stackBalanced = guarded.balanced != 0;
  outcome.bytesPushed = guarded.bytesPushed;
  outcome.bytesRemoved = guarded.bytesRemoved;
  outcome.faulted = guarded.faulted != 0;
  if (outcome.faulted) {
    CalleeFault& fault = outcome.fault;
    fault.code = guarded.faultCode;
    fault.address = guarded.faultAddress;
    fault.hasAccess = (guarded.faultCode == EXCEPTION_ACCESS_VIOLATION ||
                       guarded.faultCode == EXCEPTION_IN_PAGE_ERROR) &&
                      guarded.faultParameterCount >= 2;
    if (fault.hasAccess) {
      fault.accessKind = guarded.faultParameters[0];
      fault.accessTarget = guarded.faultParameters[1];
    }
  }
  return outcome;
}

class WindowsInvokePlatform final : public InvokePlatform {
 public:
  ModuleHandle FindLoadedModule(const char* fileName) override {
    // A path that ends in a backslash leaves an empty name: it names no module, so it is not
    // handed to the loader's lookup at all.
    if (fileName[0] == '\0') return nullptr;
    return GetModuleHandleA(fileName);
  }

  ModuleHandle LoadModule(const char* path) override { return LoadLibraryA(path); }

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

  CallOutcome Call(EntryAddress entry, const ArgWord* words, std::size_t count,
                   bool breakBeforeCall) override {
    GuardedCallResult outcome{};
    GuardedCall(entry, words, count, breakBeforeCall ? 1 : 0, &outcome);
    return OutcomeOf(outcome);
  }

  bool CopyText(ArgWord address, char* buffer, std::size_t size) override {
    if (size == 0) return false;
    buffer[0] = '\0';
    const ArgWord words[] = {address, reinterpret_cast<ArgWord>(buffer), size};
    GuardedCallResult outcome{};
    GuardedCall(reinterpret_cast<void*>(&CopyBoundedText), words, 3, 0, &outcome);
    if (outcome.faulted) {
      buffer[0] = '\0';  // a part copied before the fault is no text of the callee's
      return false;
    }
    return true;
  }
};

}  // namespace

InvokePlatform& InvokePlatform::Platform() {
  static WindowsInvokePlatform platform;
  return platform;
}
