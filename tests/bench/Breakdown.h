#pragma once
#include <cstdio>
#include <map>
#include <string>

#include "Timing.h"
#include "support/ForwardingFileSystem.h"
#include "support/ForwardingInstaller.h"

// Where the time of a run goes: the platform operations the module calls, timed one by one
// and summed by kind (queries by their text). Installed while it lives; for --breakdown.
// A timed step that makes timed calls of its own (a load that reads its file) counts only
// its own time, so that no time is counted twice and the rest is what nothing timed took.
class Breakdown {
 public:
  // A new label starts from zero sums, as the map creates its entry on first use.
  void Add(const std::string& what, double seconds) {
    Sum& sum = sums_[what];
    sum.seconds += seconds;
    ++sum.calls;
  }
  // Lines come out in the order of their labels, since the map is sorted, not by cost. With a
  // total of 0.010 s and 0.0075 s timed, the last line shows 2.50 ms.
  void Print(const char* title, double total) const {
    std::printf("# %s: %.2f ms\n", title, total * 1e3);
    double timed = 0;
    for (const auto& entry : sums_) {
      // The format pads and cuts a label to 60 characters, so the columns stay aligned.
      std::printf("#   %-60.60s %6d calls %9.2f ms\n", entry.first.c_str(), entry.second.calls,
                  entry.second.seconds * 1e3);
      timed += entry.second.seconds;
    }
    std::printf("#   %-60.60s %12s %9.2f ms\n", "the module's own code (the rest)", "", (total - timed) * 1e3);
  }

  template <class Work>
  auto Timed(const std::string& what, Work work) {
    const double outerInner = inner_;
    inner_ = 0;
    const double start = Now();
    auto result = work();
    const double elapsed = Now() - start;
    Add(what, elapsed - inner_);
    inner_ = outerInner + elapsed;
    return result;
  }

 private:
  struct Sum {
    double seconds = 0;
    int calls = 0;
  };
  std::map<std::string, Sum> sums_;
  double inner_ = 0;  // the time of the timed steps inside the one being timed
};

class TimedFileSystem final : public ForwardingFileSystem {
 public:
  explicit TimedFileSystem(Breakdown& breakdown) : breakdown_(breakdown) {}
  HANDLE CreateFresh(const char* path) override {
    return breakdown_.Timed("CreateFileA (new)", [&] { return ForwardingFileSystem::CreateFresh(path); });
  }
  HANDLE CreateForWriting(const char* path) override {
    return breakdown_.Timed("CreateFileA (write)", [&] { return ForwardingFileSystem::CreateForWriting(path); });
  }
  BOOL WriteBytes(HANDLE file, const void* data, DWORD count, DWORD* written) override {
    return breakdown_.Timed("WriteFile", [&] { return ForwardingFileSystem::WriteBytes(file, data, count, written); });
  }
  BOOL CloseFile(HANDLE file) override {
    return breakdown_.Timed("CloseHandle (file)", [&] { return ForwardingFileSystem::CloseFile(file); });
  }
  HANDLE OpenForReading(const char* path) override {
    return breakdown_.Timed("CreateFileA (read)", [&] { return ForwardingFileSystem::OpenForReading(path); });
  }
  UINT CreateUniqueFile(const char* folder, const char* prefix, char* path) override {
    return breakdown_.Timed("GetTempFileNameA",
                            [&] { return ForwardingFileSystem::CreateUniqueFile(folder, prefix, path); });
  }
  BOOL ReadBytes(HANDLE file, void* buffer, DWORD count, DWORD* read) override {
    return breakdown_.Timed("ReadFile", [&] { return ForwardingFileSystem::ReadBytes(file, buffer, count, read); });
  }
  DWORD GetTempFolder(DWORD size, char* buffer) override {
    return breakdown_.Timed("GetTempPathA", [&] { return ForwardingFileSystem::GetTempFolder(size, buffer); });
  }
  DWORD FileSize(HANDLE file) override {
    return breakdown_.Timed("GetFileSize", [&] { return ForwardingFileSystem::FileSize(file); });
  }

 private:
  Breakdown& breakdown_;
};

class TimedInstaller final : public ForwardingInstaller {
 public:
  explicit TimedInstaller(Breakdown& breakdown) : breakdown_(breakdown) {}
  UINT GetProperty(MSIHANDLE session, const char* name, char* buffer, DWORD* size) override {
    return breakdown_.Timed("MsiGetProperty",
                            [&] { return ForwardingInstaller::GetProperty(session, name, buffer, size); });
  }
  UINT SetProperty(MSIHANDLE session, const char* name, const char* value) override {
    return breakdown_.Timed("MsiSetProperty", [&] { return ForwardingInstaller::SetProperty(session, name, value); });
  }
  BOOL GetMode(MSIHANDLE session, MSIRUNMODE mode) override {
    return breakdown_.Timed("MsiGetMode", [&] { return ForwardingInstaller::GetMode(session, mode); });
  }
  MSIHANDLE CreateRecord(UINT fields) override {
    return breakdown_.Timed("MsiCreateRecord", [&] { return ForwardingInstaller::CreateRecord(fields); });
  }
  UINT RecordSetString(MSIHANDLE record, UINT field, const char* value) override {
    return breakdown_.Timed("MsiRecordSetString",
                            [&] { return ForwardingInstaller::RecordSetString(record, field, value); });
  }
  int ProcessMessage(MSIHANDLE session, INSTALLMESSAGE type, MSIHANDLE record) override {
    return breakdown_.Timed("MsiProcessMessage",
                            [&] { return InstallerApi::Platform().ProcessMessage(session, type, record); });
  }
  UINT OpenView(MSIHANDLE database, const char* query, MSIHANDLE* view) override {
    UINT answer =
        breakdown_.Timed("MsiDatabaseOpenView", [&] { return ForwardingInstaller::OpenView(database, query, view); });
    if (answer == ERROR_SUCCESS) queries_[*view] = std::string(query).substr(0, 44);
    return answer;
  }
  UINT ViewExecute(MSIHANDLE view, MSIHANDLE parameters) override {
    return breakdown_.Timed("MsiViewExecute " + queries_[view],
                            [&] { return ForwardingInstaller::ViewExecute(view, parameters); });
  }
  UINT ViewFetch(MSIHANDLE view, MSIHANDLE* record) override {
    return breakdown_.Timed("MsiViewFetch " + queries_[view],
                            [&] { return ForwardingInstaller::ViewFetch(view, record); });
  }
  UINT RecordReadStream(MSIHANDLE record, UINT field, char* buffer, DWORD* size) override {
    return breakdown_.Timed("MsiRecordReadStream",
                            [&] { return ForwardingInstaller::RecordReadStream(record, field, buffer, size); });
  }
  UINT CloseHandle(MSIHANDLE handle) override {
    return breakdown_.Timed("MsiCloseHandle", [&] { return ForwardingInstaller::CloseHandle(handle); });
  }

 private:
  Breakdown& breakdown_;
  // The query text by view handle, since execute and fetch are given only the handle.
  std::map<MSIHANDLE, std::string> queries_;
};

#include "call/PageMemory.h"
#include "invoke/InvokePlatform.h"
#include "support/ForwardingDebugging.h"

// The pages of guarded text buffers.
class TimedPageMemory final : public PageMemoryApi {
 public:
  explicit TimedPageMemory(Breakdown& breakdown)
      : breakdown_(breakdown), real_(PageMemoryApi::Platform()), override_(*this) {}
  std::size_t PageSize() override {
    return breakdown_.Timed("GetSystemInfo", [&] { return real_.PageSize(); });
  }
  std::size_t AllocationGranularity() override {
    return breakdown_.Timed("GetSystemInfo", [&] { return real_.AllocationGranularity(); });
  }
  void* AllocatePages(std::size_t bytes) override {
    return breakdown_.Timed("VirtualAlloc", [&] { return real_.AllocatePages(bytes); });
  }
  bool MakeInaccessible(void* address, std::size_t bytes) override {
    return breakdown_.Timed("VirtualProtect", [&] { return real_.MakeInaccessible(address, bytes); });
  }
  void FreePages(void* block) override {
    breakdown_.Timed("VirtualFree", [&] {
      real_.FreePages(block);
      return 0;
    });
  }

 private:
  Breakdown& breakdown_;
  PageMemoryApi& real_;
  Seam<PageMemoryApi>::Override override_;
};

// The registry's debug-request key, asked on every call; the rest of the offer is not taken
// in a benchmark, whose machine asks for no debugger.
class TimedDebugging final : public ForwardingDebugging {
 public:
  explicit TimedDebugging(Breakdown& breakdown) : breakdown_(breakdown) {}
  // The one debugging operation with a line of its own in the table.
  bool KeyOpens(const char* subKey) override {
    return breakdown_.Timed("RegOpenKeyExA", [&] { return ForwardingDebugging::KeyOpens(subKey); });
  }

 private:
  Breakdown& breakdown_;
};

// Splits an action's call into finding or loading the module, finding the export, the call and the
// release. A module that is already loaded thus shows up under GetModuleHandleA, apart from the
// cost of LoadLibraryA.
class TimedInvocation final : public InvokePlatform {
 public:
  explicit TimedInvocation(Breakdown& breakdown)
      : breakdown_(breakdown), real_(InvokePlatform::Platform()), override_(*this) {}
  ModuleHandle FindLoadedModule(const char* fileName) override {
    return breakdown_.Timed("GetModuleHandleA", [&] { return real_.FindLoadedModule(fileName); });
  }
  ModuleHandle LoadModule(const char* path, DependencySearch search, ModuleLoadError& error) override {
    return breakdown_.Timed("LoadLibraryA", [&] { return real_.LoadModule(path, search, error); });
  }
  EntryAddress FindExport(ModuleHandle module, const char* name) override {
    return breakdown_.Timed("GetProcAddress", [&] { return real_.FindExport(module, name); });
  }
  void ReleaseModule(ModuleHandle module) override {
    breakdown_.Timed("FreeLibrary", [&] {
      real_.ReleaseModule(module);
      // A dummy result for Timed, as in FreePages.
      return 0;
    });
  }
  CallOutcome Call(EntryAddress entry, const ArgWord* words, std::size_t count, CallConvention convention,
                   bool breakBeforeCall) override {
    // Includes the time the called function itself takes, which is therefore not charged to the
    // module's own code.
    return breakdown_.Timed("call", [&] { return real_.Call(entry, words, count, convention, breakBeforeCall); });
  }
  bool CopyText(ArgWord address, char* buffer, std::size_t size) override {
    // Passed on untimed, like CopyWideText below, so copying text counts towards the rest.
    return real_.CopyText(address, buffer, size);
  }
  bool CopyWideText(ArgWord address, wchar_t* buffer, std::size_t size) override {
    return real_.CopyWideText(address, buffer, size);
  }

 private:
  Breakdown& breakdown_;
  InvokePlatform& real_;
  Seam<InvokePlatform>::Override override_;
};
