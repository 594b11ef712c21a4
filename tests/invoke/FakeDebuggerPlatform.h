#pragma once
#include <windows.h>

#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "invoke/DebuggerPlatform.h"

// How a stand-in operation fails when the test asks it to.
enum class FaultKind { CppException, AccessViolation, RaisedException };

// Makes the operation named op fail once, in the chosen way, when the test asked for it.
class FaultPlan {
 public:
  void In(const std::string& op, FaultKind kind) {
    op_ = op;
    kind_ = kind;
  }
  void At(const std::string& op) {
    if (op_.empty() || op != op_) return;
    op_.clear();
    switch (kind_) {
      case FaultKind::CppException:
        throw std::runtime_error("fault in " + op);
      case FaultKind::AccessViolation:
        *static_cast<volatile int*>(nullptr) = 1;
        break;
      case FaultKind::RaisedException:
        RaiseException(0xE0440001, 0, 0, nullptr);
        break;
    }
  }

 private:
  std::string op_;
  FaultKind kind_ = FaultKind::CppException;
};

// Plays a machine's debugging configuration: the debug-request key, the AeDebug registry
// value, win.ini, the version, kernel32 with IsDebuggerPresent, and the process start.
// Every operation is written to the journal it shares with the windowing stand-in.
class FakeDebuggerPlatform final : public DebuggerPlatform {
 public:
  explicit FakeDebuggerPlatform(std::vector<std::string>& journal) : journal_(journal), override_(*this) {}

  // The machine.
  bool keyPresent = false;
  std::optional<std::string> registryDebugger;  // AeDebug "Debugger" in the registry; none when empty
  std::string profileDebugger;                  // the same in win.ini
  VersionFacts version{VER_PLATFORM_WIN32_NT, 10, 0};
  bool kernel32Loads = true;
  bool debuggerTestResolves = true;
  std::vector<bool> attachedAnswers;  // IsDebuggerPresent's answers in turn; false when used up
  bool startSucceeds = true;
  bool becomesIdle = true;  // a started debugger is idle before the wait runs out
  DWORD processId = 4242;
  FaultPlan faults;

  // What happened.
  std::vector<std::string> keysAsked;
  std::vector<std::string> started;
  std::vector<DWORD> idleWaits;  // the bound of each wait for a started debugger
  std::vector<DWORD> sleeps;
  int attachedQueries = 0;
  int loads = 0;
  int releases = 0;

  bool KeyOpens(const char* subKey) override {
    Note(std::string("key ") + subKey);
    keysAsked.push_back(subKey);
    return keyPresent;
  }
  bool ReadRegistryText(const char* subKey, const char* valueName, char* buffer, DWORD size) override {
    Note(std::string("registry ") + subKey + " " + valueName);
    faults.At("registry");
    if (!registryDebugger || std::string(subKey) != kAeDebugKey || std::string(valueName) != "Debugger") return false;
    if (registryDebugger->size() + 1 > size) return false;  // the registry refuses a short buffer
    std::memcpy(buffer, registryDebugger->c_str(), registryDebugger->size() + 1);
    return true;
  }
  void ReadProfileText(const char* section, const char* key, char* buffer, DWORD size) override {
    Note(std::string("profile ") + section + " " + key);
    std::string text = profileDebugger.substr(0, size - 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
  }
  VersionFacts QueryVersion() override {
    Note("version");
    faults.At("version");
    return version;
  }
  SystemModule LoadSystemModule(const char* name) override {
    Note(std::string("load ") + name);
    faults.At("load");
    if (!kernel32Loads || std::string(name) != "kernel32.dll") return nullptr;
    ++loads;
    return kKernel32;
  }
  DebuggerQuery FindDebuggerQuery(SystemModule module, const char* name) override {
    Note(std::string("resolve ") + name);
    faults.At("resolve");
    if (module != kKernel32 || !debuggerTestResolves || std::string(name) != "IsDebuggerPresent") return nullptr;
    return kIsDebuggerPresent;
  }
  bool DebuggerAttached(DebuggerQuery query) override {
    Note("attached?");
    faults.At("attached");
    if (query != kIsDebuggerPresent) throw std::logic_error("asked an entry that was never resolved");
    bool answer = attachedQueries < static_cast<int>(attachedAnswers.size()) && attachedAnswers[attachedQueries];
    ++attachedQueries;
    return answer;
  }
  void ReleaseSystemModule(SystemModule module) override {
    Note("release");
    if (module == kKernel32) ++releases;
  }
  DWORD CurrentProcessId() override {
    Note("pid");
    return processId;
  }
  DebuggerStart StartAndWaitIdle(const char* commandLine, DWORD idleWaitMs) override {
    Note(std::string("start ") + commandLine);
    faults.At("start");
    started.push_back(commandLine);
    if (!startSucceeds) return DebuggerStart::NotStarted;
    idleWaits.push_back(idleWaitMs);
    return becomesIdle ? DebuggerStart::Idle : DebuggerStart::NotIdle;
  }
  void Sleep(DWORD milliseconds) override {
    Note("sleep " + std::to_string(milliseconds));
    faults.At("sleep");
    sleeps.push_back(milliseconds);
  }

  static constexpr const char* kAeDebugKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug";

 private:
  void Note(const std::string& what) { journal_.push_back(what); }

  static inline SystemModule const kKernel32 = reinterpret_cast<SystemModule>(0x7B800000);
  static inline DebuggerQuery const kIsDebuggerPresent = reinterpret_cast<DebuggerQuery>(0x7B812340);
  std::vector<std::string>& journal_;
  Seam<DebuggerPlatform>::Override override_;
};
