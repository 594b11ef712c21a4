#pragma once
#include <map>
#include <string>
#include <vector>

#include "support/ForwardingInstaller.h"

// Wraps the real installer while it lives: every property read and write goes through to the
// session and is recorded by name; a write to a name listed in refusals is answered with
// that error instead and does not reach the session.
class RecordingInstaller final : public ForwardingInstaller {
 public:
  UINT GetProperty(MSIHANDLE session, const char* name, char* buffer, DWORD* size) override {
    reads.push_back(name);
    return ForwardingInstaller::GetProperty(session, name, buffer, size);
  }
  UINT SetProperty(MSIHANDLE session, const char* name, const char* value) override {
    writes.push_back(name);
    auto refusal = refusals.find(name);
    if (refusal != refusals.end()) return refusal->second;
    return ForwardingInstaller::SetProperty(session, name, value);
  }
  // The wide forms are recorded by the same lists, the names marked with a leading "W:".
  UINT GetPropertyW(MSIHANDLE session, const wchar_t* name, wchar_t* buffer, DWORD* size) override {
    reads.push_back("W:" + Narrow(name));
    return ForwardingInstaller::GetPropertyW(session, name, buffer, size);
  }
  UINT SetPropertyW(MSIHANDLE session, const wchar_t* name, const wchar_t* value) override {
    writes.push_back("W:" + Narrow(name));
    auto refusal = refusals.find(Narrow(name));
    if (refusal != refusals.end()) return refusal->second;
    return ForwardingInstaller::SetPropertyW(session, name, value);
  }

  std::vector<std::string> reads;        // property names, in order
  std::vector<std::string> writes;       // property names, in order (refused ones included)
  std::map<std::string, UINT> refusals;  // by name, for both forms

 private:
  // Property names of the tests are ASCII.
  static std::string Narrow(const wchar_t* name) {
    std::string narrow;
    for (; name && *name; ++name) narrow += static_cast<char>(*name);
    return narrow;
  }
};
