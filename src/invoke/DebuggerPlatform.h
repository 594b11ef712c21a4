#pragma once
#include <windows.h>

#include "base/PlatformSeam.h"

// Platform id and version as the system reports them.
struct VersionFacts {
  DWORD platformId;
  DWORD major;
  DWORD minor;
};

using SystemModule = void*;
using DebuggerQuery = void*;

// How the start of the just-in-time debugger ended.
enum class DebuggerStart {
  NotStarted,  // the command could not be started
  Idle,        // started and ready for input, or without input to wait for (a console program)
  NotIdle,     // started, and still busy when the wait ran out
};

// The system operations of the debugger offer: registry, win.ini, version, the test for an
// attached debugger, starting the just-in-time debugger and sleeping. Window search,
// messages and message boxes go through WindowingApi. Tests replace these to play any
// machine's configuration without touching the registry.
class DebuggerPlatform {
 public:
  virtual ~DebuggerPlatform() = default;

  // Whether the key under HKEY_LOCAL_MACHINE opens for reading; it is closed again at once.
  virtual bool KeyOpens(const char* subKey) = 0;
  // A value of a key under HKEY_LOCAL_MACHINE into buffer, whatever its type. False when the
  // key does not open or the value cannot be read, a value longer than size among them.
  virtual bool ReadRegistryText(const char* subKey, const char* valueName, char* buffer, DWORD size) = 0;
  // An entry of the system's win.ini, empty when missing.
  virtual void ReadProfileText(const char* section, const char* key, char* buffer, DWORD size) = 0;
  virtual VersionFacts QueryVersion() = 0;

  // The attached-debugger test is resolved at run time: the system may not have it.
  virtual SystemModule LoadSystemModule(const char* name) = 0;
  virtual DebuggerQuery FindDebuggerQuery(SystemModule module, const char* name) = 0;
  virtual bool DebuggerAttached(DebuggerQuery query) = 0;
  virtual void ReleaseSystemModule(SystemModule module) = 0;

  virtual DWORD CurrentProcessId() = 0;
  // Starts the command line, handing down no handle, and, when it started, waits until the
  // new process is idle for input, at most idleWaitMs.
  virtual DebuggerStart StartAndWaitIdle(const char* commandLine, DWORD idleWaitMs) = 0;
  virtual void Sleep(DWORD milliseconds) = 0;

  static DebuggerPlatform& Platform();
};

inline DebuggerPlatform& Debugging() { return Seam<DebuggerPlatform>::Get(); }
