// Starting the just-in-time debugger on the real system: the started program gets none of
// the installer process's handles (an elevated installer holds some that a debugger
// configured by anyone with access to the registry value must not reach).
#include <windows.h>

#include <gmock/gmock.h>

#include <string>

#include "invoke/DebuggerPlatform.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

namespace {

using testing::HasSubstr;

// An environment variable of this process, removed again when the object goes.
class EnvironmentEntry {
 public:
  EnvironmentEntry(const char* name, const std::string& value) : name_(name) {
    SetEnvironmentVariableA(name, value.c_str());
  }
  ~EnvironmentEntry() { SetEnvironmentVariableA(name_, nullptr); }
  EnvironmentEntry(const EnvironmentEntry&) = delete;
  EnvironmentEntry& operator=(const EnvironmentEntry&) = delete;

 private:
  const char* name_;
};

// A pipe whose write end the started program could inherit; its read end it cannot.
class ProbePipe {
 public:
  ProbePipe() {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    if (!CreatePipe(&read_, &write_, &inheritable, 0)) read_ = write_ = nullptr;
    if (read_) SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
  }
  ~ProbePipe() {
    if (read_) CloseHandle(read_);
    if (write_) CloseHandle(write_);
  }
  ProbePipe(const ProbePipe&) = delete;
  ProbePipe& operator=(const ProbePipe&) = delete;

  bool Made() const { return read_ != nullptr; }
  std::string WriteEndValue() const { return std::to_string(reinterpret_cast<UINT_PTR>(write_)); }
  // The bytes that arrived; none when nobody wrote.
  DWORD Waiting() const {
    DWORD available = 0;
    PeekNamedPipe(read_, nullptr, 0, nullptr, &available, nullptr);
    return available;
  }

 private:
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
};

TEST(DebuggerStart, TheStartedDebuggerInheritsNoHandle) {
  ScratchFolder scratch;
  const std::string report = scratch.File("debugger-report.txt");
  ProbePipe pipe;
  ASSERT_TRUE(pipe.Made());
  EnvironmentEntry reportEntry("ZELK_DEBUGGER_REPORT", report);
  EnvironmentEntry probeEntry("ZELK_DEBUGGER_HANDLE_PROBE", pipe.WriteEndValue());

  // Without a process id the test debugger reports its probe and ends at once.
  const std::string command = "\"" + FixturePath("zelk_test_debugger.exe") + "\" -p 0";
  ASSERT_NE(DebuggerPlatform::Platform().StartAndWaitIdle(command.c_str(), 10000), DebuggerStart::NotStarted);
  std::string text;
  for (int wait = 0; wait < 500 && (text = FileExists(report) ? ReadFileBytes(report) : "").find("no process id") ==
                                       std::string::npos;
       ++wait)
    Sleep(20);
  ASSERT_THAT(text, HasSubstr("no process id")) << "the test debugger ran";
  EXPECT_THAT(text, HasSubstr("handle probe refused"));
  EXPECT_EQ(pipe.Waiting(), 0u) << "the debugger wrote through a handle of this process";
}

// The wait for a started debugger to become idle has its bound on the real system too: a
// program that is busy far longer than the bound is given up on when the bound runs out, one
// that looks at its input at once is idle.
TEST(DebuggerStart, TheWaitForIdleEndsAtItsBound) {
  struct Case {
    DWORD busyMs;
    DWORD boundMs;
    DebuggerStart outcome;
  };
  for (const Case& c : {Case{3000, 300, DebuggerStart::NotIdle}, Case{0, 3000, DebuggerStart::Idle}}) {
    SCOPED_TRACE("busy " + std::to_string(c.busyMs) + " ms, bound " + std::to_string(c.boundMs) + " ms");
    const std::string command = "\"" + FixturePath("zelk_busy_program.exe") + "\" " + std::to_string(c.busyMs);
    const DWORD started = GetTickCount();
    EXPECT_EQ(DebuggerPlatform::Platform().StartAndWaitIdle(command.c_str(), c.boundMs), c.outcome);
    EXPECT_LT(GetTickCount() - started, 2500u) << "the wait ran past the bound, or the busy program was awaited";
  }
}

}  // namespace
