#pragma once
#include "invoke/DebuggerPlatform.h"

// The real debugger operations, installed while it lives; tests derive from it and replace
// only the operations they watch or play.
class ForwardingDebugging : public DebuggerPlatform {
 public:
  ForwardingDebugging() : real_(DebuggerPlatform::Platform()), override_(*this) {}

  bool KeyOpens(const char* subKey) override { return real_.KeyOpens(subKey); }
  bool ReadRegistryText(const char* subKey, const char* valueName, char* buffer, DWORD size) override {
    return real_.ReadRegistryText(subKey, valueName, buffer, size);
  }
  void ReadProfileText(const char* section, const char* key, char* buffer, DWORD size) override {
    real_.ReadProfileText(section, key, buffer, size);
  }
  VersionFacts QueryVersion() override { return real_.QueryVersion(); }
  SystemModule LoadSystemModule(const char* name) override { return real_.LoadSystemModule(name); }
  DebuggerQuery FindDebuggerQuery(SystemModule module, const char* name) override {
    return real_.FindDebuggerQuery(module, name);
  }
  bool DebuggerAttached(DebuggerQuery query) override { return real_.DebuggerAttached(query); }
  void ReleaseSystemModule(SystemModule module) override { real_.ReleaseSystemModule(module); }
  DWORD CurrentProcessId() override { return real_.CurrentProcessId(); }
  DebuggerStart StartAndWaitIdle(const char* commandLine, DWORD idleWaitMs) override {
    return real_.StartAndWaitIdle(commandLine, idleWaitMs);
  }
  void Sleep(DWORD milliseconds) override { real_.Sleep(milliseconds); }

 private:
  // Declared before override_ and so bound first: the object can already forward by the time it is
  // installed.
  DebuggerPlatform& real_;
  Seam<DebuggerPlatform>::Override override_;
};
