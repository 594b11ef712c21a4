#pragma once
#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The debug-request key in the registry of the test's Wine prefix for as long as the object
// lives; the keys it had to create are removed again.
class DebugRequestKey {
 public:
  DebugRequestKey() {
    std::string path;
    for (const char* part : {"Software", "Varnel", "10", "DebugDLLCustomAction"}) {
      path += path.empty() ? part : std::string("\\") + part;
      HKEY key = nullptr;
      DWORD disposition = 0;
      if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &key, &disposition) !=
          ERROR_SUCCESS)
        throw std::runtime_error("cannot create HKLM\\" + path);
      RegCloseKey(key);
      if (disposition == REG_CREATED_NEW_KEY) created_.push_back(path);
    }
  }
  ~DebugRequestKey() {
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) RegDeleteKeyA(HKEY_LOCAL_MACHINE, it->c_str());
  }
  DebugRequestKey(const DebugRequestKey&) = delete;
  DebugRequestKey& operator=(const DebugRequestKey&) = delete;

 private:
  std::vector<std::string> created_;
};

// The system's just-in-time debugger command (AeDebug "Debugger") set or removed for as long
// as the object lives; the value it had comes back afterwards.
class JitDebuggerSetting {
 public:
  // command: the value to store; none removes the value.
  explicit JitDebuggerSetting(const std::optional<std::string>& command) {
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr) !=
        ERROR_SUCCESS)
      throw std::runtime_error("cannot open the AeDebug key");
    char value[4096];
    DWORD size = sizeof value;
    DWORD type = 0;
    if (RegQueryValueExA(key_, "Debugger", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS)
      previous_ = std::string(value, size && value[size - 1] == '\0' ? size - 1 : size);
    Set(command);
  }
  ~JitDebuggerSetting() {
    Set(previous_);
    RegCloseKey(key_);
  }
  JitDebuggerSetting(const JitDebuggerSetting&) = delete;
  JitDebuggerSetting& operator=(const JitDebuggerSetting&) = delete;

  static constexpr const char* kKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug";

 private:
  void Set(const std::optional<std::string>& command) {
    if (command)
      RegSetValueExA(key_, "Debugger", 0, REG_SZ, reinterpret_cast<const BYTE*>(command->c_str()),
                     static_cast<DWORD>(command->size() + 1));
    else
      RegDeleteValueA(key_, "Debugger");
  }

  HKEY key_ = nullptr;
  std::optional<std::string> previous_;
};
