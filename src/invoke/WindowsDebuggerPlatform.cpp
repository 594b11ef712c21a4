#include <windows.h>

#include "base/FixedText.h"
#include "base/KernelHandle.h"
#include "base/UniqueHandle.h"
#include "invoke/DebuggerPlatform.h"

namespace {

struct RegistryKeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using OwnedKey = UniqueHandle<HKEY, RegistryKeyCloser>;

// The key of HKEY_LOCAL_MACHINE opened for reading; none when it cannot be opened.
OwnedKey OpenKey(const char* subKey) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return OwnedKey();
  return OwnedKey(key);
}

class WindowsDebuggerPlatform final : public DebuggerPlatform {
 public:
  bool KeyOpens(const char* subKey) override { return static_cast<bool>(OpenKey(subKey)); }

  bool ReadRegistryText(const char* subKey, const char* valueName, char* buffer, DWORD size) override {
    if (size == 0) return false;
    buffer[0] = '\0';
    OwnedKey key = OpenKey(subKey);
    if (!key) return false;
    // A stored text need not end in a zero byte, and the read leaves what lies behind the
    // value as it was: a zero-filled buffer with its last byte kept free is always ended.
    ZeroMemory(buffer, size);
    DWORD length = size;
    if (RegQueryValueExA(key.Get(), valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &length) !=
        ERROR_SUCCESS) {
      buffer[0] = '\0';
      return false;
    }
    buffer[size - 1] = '\0';
    return true;
  }

  void ReadProfileText(const char* section, const char* key, char* buffer, DWORD size) override {
    if (size == 0) return;
    GetProfileStringA(section, key, "", buffer, size);
    buffer[size - 1] = '\0';
  }

  VersionFacts QueryVersion() override {
    OSVERSIONINFOA version{};
    static_assert(sizeof version == 148, "the version query expects the ANSI record of 148 bytes");
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version)) return VersionFacts{0, 0, 0};
    return VersionFacts{version.dwPlatformId, version.dwMajorVersion, version.dwMinorVersion};
  }

  SystemModule LoadSystemModule(const char* name) override { return LoadLibraryA(name); }

  DebuggerQuery FindDebuggerQuery(SystemModule module, const char* name) override {
    return reinterpret_cast<DebuggerQuery>(GetProcAddress(static_cast<HMODULE>(module), name));
  }

  bool DebuggerAttached(DebuggerQuery query) override {
    auto isDebuggerPresent = reinterpret_cast<BOOL(WINAPI*)()>(query);
    return isDebuggerPresent() != FALSE;
  }

  void ReleaseSystemModule(SystemModule module) override { FreeLibrary(static_cast<HMODULE>(module)); }

  DWORD CurrentProcessId() override { return GetCurrentProcessId(); }

  DebuggerStart StartAndWaitIdle(const char* commandLine, DWORD idleWaitMs) override {
    // CreateProcessA may write into its command line.
    ValueText line(commandLine);
    STARTUPINFOA startup{};
    static_assert(sizeof startup == (sizeof(void*) == 4 ? 68 : 104), "the start-up record of 68 bytes (104 on x64)");
    startup.cb = sizeof startup;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION started{};
    // The command comes from the registry and its line carries the process id only: the
    // debugger opens the process itself and gets none of the installer's handles.
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                        &startup, &started))
      return DebuggerStart::NotStarted;
    // The debugger lives on by itself; only our handles to it go.
    OwnedKernelHandle process(started.hProcess);
    OwnedKernelHandle thread(started.hThread);
    // A console program has no input queue: the wait fails at once, and there is nothing
    // more to wait for.
    return WaitForInputIdle(process.Get(), idleWaitMs) == WAIT_TIMEOUT ? DebuggerStart::NotIdle : DebuggerStart::Idle;
  }

  void Sleep(DWORD milliseconds) override { ::Sleep(milliseconds); }
};

}  // namespace

DebuggerPlatform& DebuggerPlatform::Platform() {
  static WindowsDebuggerPlatform platform;
  return platform;
}
