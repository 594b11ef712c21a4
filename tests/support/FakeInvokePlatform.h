#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "invoke/InvokePlatform.h"

// Stands in for the loader and the call primitive: modules and exports are names, the call
// records the words it receives and answers a preset outcome. Installed while it lives.
class FakeInvokePlatform final : public InvokePlatform {
 public:
  FakeInvokePlatform() : override_(*this) {}

  ModuleHandle FindLoadedModule(const char* fileName) override {
    lookups.push_back(fileName);
    auto found = alreadyLoaded.find(fileName);
    return found == alreadyLoaded.end() ? nullptr : found->second;
  }
  ModuleHandle LoadModule(const char* path, DependencySearch search, ModuleLoadError& error) override {
    loads.push_back(path);
    searches.push_back(search);
    auto found = loadable.find(path);
    if (found != loadable.end()) return found->second;
    error = loadError;
    return nullptr;
  }
  EntryAddress FindExport(ModuleHandle module, const char* name) override {
    auto found = exports.find({module, name});
    return found == exports.end() ? nullptr : found->second;
  }
  void ReleaseModule(ModuleHandle module) override { releases.push_back(module); }
  CallOutcome Call(EntryAddress entry, const ArgWord* words, std::size_t count, CallConvention convention,
                   bool breakBeforeCall) override {
    calls.push_back({entry, std::vector<ArgWord>(words, words + count), convention, breakBeforeCall});
    if (onCall) onCall();
    return outcome;
  }
  bool CopyText(ArgWord address, char* buffer, std::size_t size) override {
    auto found = texts.find(address);
    if (found == texts.end() || size == 0) return false;
    std::string text = found->second.substr(0, size - 1);
    text.copy(buffer, text.size());
    buffer[text.size()] = '\0';
    return true;
  }
  bool CopyWideText(ArgWord address, wchar_t* buffer, std::size_t size) override {
    auto found = wideTexts.find(address);
    if (found == wideTexts.end() || size == 0) return false;
    std::wstring text = found->second.substr(0, size - 1);
    text.copy(buffer, text.size());
    buffer[text.size()] = L'\0';
    return true;
  }
  std::vector<std::string> ExportNames(ModuleHandle module) override {
    auto found = exportNames.find(module);
    return found == exportNames.end() ? std::vector<std::string>() : found->second;
  }
  std::string CodeLocation(std::uintptr_t address) override {
    auto found = codeLocations.find(address);
    return found == codeLocations.end() ? std::string() : found->second;
  }

  struct Call_ {
    EntryAddress entry;
    std::vector<ArgWord> words;
    CallConvention convention;
    bool breakBeforeCall;
  };

  // Set up by the test.
  std::map<std::string, ModuleHandle> alreadyLoaded;  // by file name
  std::map<std::string, ModuleHandle> loadable;       // by full path
  std::map<std::pair<ModuleHandle, std::string>, EntryAddress> exports;
  std::map<ArgWord, std::string> texts;  // readable texts by address
  std::map<ArgWord, std::wstring> wideTexts;
  CallOutcome outcome{1, true};
  std::function<void()> onCall;  // runs in place of the function
  // What the log of a failed call is told.
  std::map<ModuleHandle, std::vector<std::string>> exportNames;  // every name a module exports
  std::map<std::uintptr_t, std::string> codeLocations;           // "m.dll+0x..." by address
  ModuleLoadError loadError{ERROR_MOD_NOT_FOUND, false};         // of a module not in loadable

  // Seen by the test.
  std::vector<std::string> lookups;
  std::vector<std::string> loads;
  std::vector<DependencySearch> searches;
  std::vector<ModuleHandle> releases;
  std::vector<Call_> calls;

 private:
  Seam<InvokePlatform>::Override override_;
};
