// zelk_test_debugger.exe -p <process id>
//
// A just-in-time debugger for the tests. It attaches to the process, reports every
// breakpoint it sees, lets the process go on and detaches after the first breakpoint that
// sits right before a call through eax (the module's trap before the function). The report
// goes to the file that ZELK_DEBUGGER_REPORT names, one line per event:
//
//   attached <pid>
//   breakpoint thread=<tid> address=<hex> bytes=<hex hex hex> eip=<hex> eax=<hex>
//   resumed eip=<hex>
//   detached <0|1>
//
// When ZELK_DEBUGGER_HANDLE_PROBE holds a handle value of the starting process (the write
// end of a pipe), it first writes "inherited" to that handle, which reaches the pipe only if
// the handle was handed down, and reports "handle probe written" or "handle probe refused".
//
// It ends by itself after a minute without such a breakpoint.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

FILE* report = nullptr;

void Report(const char* format, ...) {
  if (!report) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(report, format, args);
  va_end(args);
  std::fputc('\n', report);
  std::fflush(report);
}

// Handles a breakpoint; answers true when it was the trap before the call.
bool OnBreakpoint(HANDLE process, const DEBUG_EVENT& event) {
  const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
  auto address = reinterpret_cast<DWORD_PTR>(record.ExceptionAddress);
  unsigned char bytes[3] = {0, 0, 0};
  SIZE_T read = 0;
  ReadProcessMemory(process, record.ExceptionAddress, bytes, sizeof bytes, &read);

  HANDLE thread = OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, event.dwThreadId);
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
  bool haveContext = thread && GetThreadContext(thread, &context);
  Report("breakpoint thread=%lu address=%08lx bytes=%02x %02x %02x eip=%08lx eax=%08lx", event.dwThreadId,
         static_cast<unsigned long>(address), bytes[0], bytes[1], bytes[2],
         static_cast<unsigned long>(haveContext ? context.Eip : 0),
         static_cast<unsigned long>(haveContext ? context.Eax : 0));

  bool trapBeforeCall = read == sizeof bytes && bytes[0] == 0xCC && bytes[1] == 0xFF && bytes[2] == 0xD0;
  // A thread stopped on the int3 itself would run into it again: go on after it.
  if (haveContext && context.Eip == address) {
    context.Eip = static_cast<DWORD>(address + 1);
    SetThreadContext(thread, &context);
  }
  if (haveContext) Report("resumed eip=%08lx", static_cast<unsigned long>(context.Eip));
  if (thread) CloseHandle(thread);
  return trapBeforeCall;
}

}  // namespace

int main(int argc, char** argv) {
  DWORD processId = 0;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "-p") == 0) processId = std::strtoul(argv[i + 1], nullptr, 10);
  // Before any handle of its own is opened, so that the value cannot be one of them.
  bool probed = false;
  bool probeWritten = false;
  if (const char* probe = std::getenv("ZELK_DEBUGGER_HANDLE_PROBE")) {
    auto handle = reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(std::strtoul(probe, nullptr, 10)));
    DWORD written = 0;
    probed = true;
    probeWritten = WriteFile(handle, "inherited", 9, &written, nullptr) && written == 9;
  }
  const char* reportPath = std::getenv("ZELK_DEBUGGER_REPORT");
  if (reportPath) report = std::fopen(reportPath, "a");
  if (probed) Report("handle probe %s", probeWritten ? "written" : "refused");
  if (!processId) {
    Report("no process id");
    return 2;
  }
  if (!DebugActiveProcess(processId)) {
    Report("attach failed %lu", GetLastError());
    return 3;
  }
  // The process must not die with us, whatever happens here.
  DebugSetProcessKillOnExit(FALSE);
  Report("attached %lu", processId);
  // The module waits until its debugger is idle for input. A console program is not waited
  // for (Wine, like Windows, answers WaitForInputIdle at once for it); a first look at the
  // empty message queue makes this one idle all the same.
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);

  HANDLE process = nullptr;
  DWORD deadline = GetTickCount() + 60000;
  bool trapSeen = false;
  while (!trapSeen && GetTickCount() < deadline) {
    DEBUG_EVENT event;
    if (!WaitForDebugEvent(&event, 1000)) continue;
    DWORD status = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        process = event.u.CreateProcessInfo.hProcess;
        if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT:
        if (event.u.Exception.ExceptionRecord.ExceptionCode == EXCEPTION_BREAKPOINT)
          trapSeen = OnBreakpoint(process, event);
        else
          status = DBG_EXCEPTION_NOT_HANDLED;
        break;
      case EXIT_PROCESS_DEBUG_EVENT:
        Report("exited");
        return 4;
      default:
        break;
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
  }
  Report("detached %d", DebugActiveProcessStop(processId) ? 1 : 0);
  return trapSeen ? 0 : 5;
}
