#include "run/ChildRun.h"

#include <windows.h>

#include <cstdio>
#include <exception>

#include "base/KernelHandle.h"
#include "run/ActionRun.h"
#include "run/CommandLine.h"
#include "run/LedgerPipe.h"

namespace {

// The answer for an action that did not come back: the installer fails it so.
constexpr int kActionDidNotComeBack = 1603;
// How long the parent waits between two looks at the pipe while the child runs: the pipe is
// emptied as it fills, and its last lines are read once the child has ended.
constexpr DWORD kPipeLookMilliseconds = 20;

std::string ProgramPath() {
  char path[MAX_PATH + 1] = "";
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
}

// Every byte the pipe holds now, without waiting for more.
void ReadWhatIsThere(HANDLE pipe, LedgerPipeReader& reader) {
  char buffer[4096];
  for (DWORD available = 0; PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0;) {
    DWORD read = 0;
    if (!ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) || read == 0) return;
    reader.Feed(buffer, read);
  }
}

// A standard handle of this process as an inheritable copy for the child (the console's or
// a file's, as this process got it); an empty owner where there is none.
void InheritableCopy(DWORD which, OwnedKernelHandle& copy) {
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), copy.Receive(), 0, TRUE, DUPLICATE_SAME_ACCESS);
}

// The child has ended: its handles are closed, so a module copy it had loaded can go now.
void RemoveListedFiles(const LedgerPipeReader& reader) {
  for (const std::string& path : reader.Files()) {
    bool removed = GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
    // The system lets go of a process's files a moment after it has ended.
    for (int round = 0; !removed && round < 50; ++round) {
      removed = DeleteFileA(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
      if (!removed) Sleep(20);
    }
    if (!removed) std::fprintf(stderr, "zelk-run: could not remove %s\n", path.c_str());
  }
}

}  // namespace

int RunInChildProcess(const RunOptions& options, const std::vector<std::string>& words) {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  OwnedKernelHandle readEnd, writeEnd;
  const std::string program = ProgramPath();
  if (program.empty() || !CreatePipe(readEnd.Receive(), writeEnd.Receive(), &inheritable, 1 << 16) ||
      !SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0)) {
    std::fprintf(stderr, "zelk-run: no process can be started for the action (system error %lu)\n", GetLastError());
    return kRunNotStarted;
  }
  std::vector<std::string> childWords{
      program, kChildLedgerOption + std::to_string(reinterpret_cast<std::uintptr_t>(writeEnd.Get()))};
  childWords.insert(childWords.end(), words.begin(), words.end());
  std::string commandLine = CommandLineOf(childWords);

  OwnedKernelHandle input, output, error;
  InheritableCopy(STD_INPUT_HANDLE, input);
  InheritableCopy(STD_OUTPUT_HANDLE, output);
  InheritableCopy(STD_ERROR_HANDLE, error);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.Get();
  startup.hStdOutput = output.Get();
  startup.hStdError = error.Get();
  PROCESS_INFORMATION started = {};
  if (!CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &started)) {
    std::fprintf(stderr, "zelk-run: no process can be started for the action (system error %lu)\n", GetLastError());
    return kRunNotStarted;
  }
  OwnedKernelHandle process(started.hProcess);
  CloseHandle(started.hThread);
  // Only the child writes into the pipe; the copies of the standard handles are its own.
  writeEnd.Reset();
  input.Reset();
  output.Reset();
  error.Reset();
  // An interrupt from the console reaches the child, which ends; this process stays to clean
  // up after it. Set after the start, or the child would inherit it and ignore the interrupt.
  SetConsoleCtrlHandler(nullptr, TRUE);

  LedgerPipeReader reader;
  for (bool ended = false; !ended;) {
    ended = WaitForSingleObject(process.Get(), kPipeLookMilliseconds) != WAIT_TIMEOUT;
    ReadWhatIsThere(readEnd.Get(), reader);
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(process.Get(), &exitCode);
  RemoveListedFiles(reader);
  if (reader.Answered()) return reader.Answer();
  std::printf(
      "zelk-run: DLL%d did not come back: the process that ran it ended with exit code %lu (0x%08lX) "
      "before the action ended; the installer fails such an action: result %d\n",
      options.actionNumber, exitCode, exitCode, kActionDidNotComeBack);
  std::fflush(stdout);
  return kActionDidNotComeBack;
}

int RunAsChild(const RunOptions& options) {
  HANDLE pipe = reinterpret_cast<HANDLE>(options.childLedger);
  // Whatever the called function starts inherits nothing of the parent's pipe.
  SetHandleInformation(pipe, HANDLE_FLAG_INHERIT, 0);
  LedgerPipeWriter parent(pipe);
  int answer = kRunNotStarted;
  try {
    answer = RunOneAction(options, &parent);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "zelk-run: %s\n", failure.what());
  }
  parent.Answered(answer);
  return answer;
}
