#pragma once
#include <windows.h>

#include <string>

#include "invoke/InvokePlatform.h"
#include "support/TestSession.h"

// A fixture module loaded through the platform for one test, released when it goes.
class LoadedTestModule {
 public:
  explicit LoadedTestModule(const char* fileName)
      : handle_(InvokePlatform::Platform().LoadModule(FixturePath(fileName).c_str())) {}
  ~LoadedTestModule() {
    if (handle_) InvokePlatform::Platform().ReleaseModule(handle_);
  }
  LoadedTestModule(const LoadedTestModule&) = delete;
  LoadedTestModule& operator=(const LoadedTestModule&) = delete;

  ModuleHandle Handle() const { return handle_; }
  EntryAddress Export(const char* name) const { return InvokePlatform::Platform().FindExport(handle_, name); }

 private:
  ModuleHandle handle_;
};

// The head of the thread's structured exception frame list (fs:[0] on 32-bit x86). x64
// finds handlers through unwind data and keeps no such list: there the value never changes.
inline void* CurrentExceptionFrame() { return reinterpret_cast<NT_TIB*>(NtCurrentTeb())->ExceptionList; }
