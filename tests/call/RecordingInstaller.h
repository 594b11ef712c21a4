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

  std::vector<std::string> reads;   // property names, in order
  std::vector<std::string> writes;  // property names, in order (refused ones included)
  std::map<std::string, UINT> refusals;
};
