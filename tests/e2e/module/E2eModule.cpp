// A standard DLL for the end-to-end tests: stdcall functions of 32-bit words that know
// nothing of installers (but one, which is handed the session). Every call appends one line
// to the journal file named by the environment variable ZELK_E2E_JOURNAL:
//   <function> TAB <path of this module file> TAB <what the call received>
// so that a test sees what was called, from which copy of the module, with which values,
// also for actions that run from the installation script and cannot write properties.
#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "modules/StackOverflow.h"

#define E2E_EXPORT extern "C" __declspec(dllexport)

namespace {

HMODULE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ThisModule), &module);
  return module;
}

void Journal(const char* function, const std::string& details) {
  char journal[MAX_PATH + 1] = "";
  if (!GetEnvironmentVariableA("ZELK_E2E_JOURNAL", journal, sizeof journal)) return;
  char modulePath[MAX_PATH + 1] = "";
  GetModuleFileNameA(ThisModule(), modulePath, sizeof modulePath);
  std::string line = std::string(function) + "\t" + modulePath + "\t" + details + "\n";
  HANDLE file = CreateFileA(journal, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

std::string Number(long long value) { return std::to_string(value); }
// A wide text in the journal, as UTF-8 between quotes.
std::string WideText(const wchar_t* text) {
  if (!text) return "(null)";
  char utf8[4096] = "";
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
  return "\"" + std::string(utf8) + "\"";
}
std::string Text(const char* text) { return text ? "\"" + std::string(text) + "\"" : "(null)"; }

}  // namespace

E2E_EXPORT int __stdcall AddNumbers(int first, int second) {
  Journal("AddNumbers", Number(first) + " " + Number(second));
  return first + second;
}

// Gives back its argument: lets a package pick any return word (0 fails the action).
E2E_EXPORT unsigned __stdcall ReturnWord(unsigned word) {
  Journal("ReturnWord", Number(word));
  return word;
}

E2E_EXPORT int __stdcall NoArguments() {
  Journal("NoArguments", "");
  return 7;
}

// Records the word it received (a handle, a literal, a null pointer) as unsigned decimal.
E2E_EXPORT int __stdcall RecordWord(unsigned word) {
  Journal("RecordWord", Number(word));
  return 1;
}

E2E_EXPORT int __stdcall RecordText(const char* text) {
  Journal("RecordText", Text(text));
  return 1;
}

// The text lives in this module: the caller reads it after the call, possibly after the
// module has been released.
E2E_EXPORT const char* __stdcall Greeting(const char* name) {
  static char greeting[256];
  std::snprintf(greeting, sizeof greeting, "Hello, %s", name ? name : "");
  Journal("Greeting", Text(name));
  return greeting;
}

E2E_EXPORT int __stdcall UpperCase(const char* in, char* out) {
  Journal("UpperCase", Text(in) + " " + Text(out));
  std::size_t i = 0;
  for (; in[i] && i < 1023; ++i) out[i] = (in[i] >= 'a' && in[i] <= 'z') ? in[i] - 'a' + 'A' : in[i];
  out[i] = '\0';
  return 1;
}

// Copies in to out between angle brackets; returns the number of units of in.
E2E_EXPORT int __stdcall WideBracket(const wchar_t* in, wchar_t* out) {
  Journal("WideBracket", WideText(in) + " " + WideText(out));
  std::size_t length = wcsnlen(in, 1021);
  out[0] = L'<';
  wmemcpy(out + 1, in, length);
  out[length + 1] = L'>';
  out[length + 2] = L'\0';
  return static_cast<int>(length);
}

E2E_EXPORT int __stdcall AppendSuffix(char* text) {
  Journal("AppendSuffix", Text(text));
  std::strncat(text, "+done", 1023 - std::strlen(text));
  return 1;
}

E2E_EXPORT int __stdcall AddToCell(int* cell, int amount) {
  Journal("AddToCell", Number(*cell) + " " + Number(amount));
  *cell += amount;
  return 1;
}

// Stores value in the cell and returns result (0 fails the action).
E2E_EXPORT unsigned __stdcall StoreAndReturn(int* cell, int value, unsigned result) {
  Journal("StoreAndReturn", Number(*cell) + " " + Number(value) + " " + Number(result));
  *cell = value;
  return result;
}

// Uses the install session it was handed (the "MsiHandle" word).
E2E_EXPORT int __stdcall SetSessionProperty(MSIHANDLE session, const char* name, const char* value) {
  UINT answer = MsiSetPropertyA(session, name, value);
  Journal("SetSessionProperty", Number(session) + " " + Text(name) + " " + Text(value) + " -> " + Number(answer));
  return answer == ERROR_SUCCESS ? 1 : 0;
}

// Faulty callees: each ends its action with a fault the module must survive.
E2E_EXPORT int __stdcall ReadNull() {
  Journal("ReadNull", "");
  return *static_cast<volatile int*>(nullptr);
}

E2E_EXPORT int __stdcall WriteNull() {
  Journal("WriteNull", "");
  *static_cast<volatile int*>(nullptr) = 1;
  return 1;
}

E2E_EXPORT int __stdcall Breakpoint() {
  Journal("Breakpoint", "");
  __asm__ volatile("int3");
  return 1;
}

E2E_EXPORT int __stdcall DivideByZero(int divisor) {
  Journal("DivideByZero", Number(divisor));
  volatile int dividend = 1;
  return dividend / divisor;
}

E2E_EXPORT int __stdcall RaiseCustom() {
  Journal("RaiseCustom", "");
  RaiseException(0xE0ABC001, 0, 0, nullptr);
  return 1;
}

// cdecl with two parameters: leaves its arguments on the stack.
E2E_EXPORT int __cdecl LeavesArguments(int first, int second) {
  Journal("LeavesArguments", Number(first) + " " + Number(second));
  return 1;
}

// stdcall that expects three parameters: removes more words than a one-argument call pushed.
E2E_EXPORT int __stdcall TakesThree(int first, int second, int third) {
  Journal("TakesThree", Number(first) + " " + Number(second) + " " + Number(third));
  return 1;
}

// cdecl, as the functions of a plain C library: leaves its parameters to the caller. Puts
// the text between parentheses into out and its length into the cell; returns a + b.
E2E_EXPORT int __cdecl CdeclDescribe(const char* in, char* out, int* cell, int a, int b) {
  Journal("CdeclDescribe", Text(in) + " " + Number(*cell) + " " + Number(a) + " " + Number(b));
  std::snprintf(out, 1024, "(%s)", in);
  *cell = static_cast<int>(std::strlen(in));
  return a + b;
}

// Callees that start a thread running in this module's code and then fail. The thread
// journals when it has run to its end; were the module released after the failure, it
// would run on in unmapped code and take the process with it.
namespace {

DWORD WINAPI RunsInTheModule(void*) {
  Sleep(200);
  Journal("ThreadRanToItsEnd", "");
  return 0;
}

// The same thread, holding a reference on this module until it ends, as a callee that
// returns normally must give a thread that outlives its call.
DWORD WINAPI RunsInThePinnedModule(void* module) {
  RunsInTheModule(nullptr);
  FreeLibraryAndExitThread(static_cast<HMODULE>(module), 0);
}

void StartThread(bool pinModule) {
  HMODULE pinned = nullptr;
  if (pinModule)
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&RunsInTheModule), &pinned);
  HANDLE thread = pinned ? CreateThread(nullptr, 0, RunsInThePinnedModule, pinned, 0, nullptr)
                         : CreateThread(nullptr, 0, RunsInTheModule, nullptr, 0, nullptr);
  if (thread) CloseHandle(thread);
}

}  // namespace

E2E_EXPORT int __stdcall StartsThreadThenFaults() {
  Journal("StartsThreadThenFaults", "");
  StartThread(false);
  return *static_cast<volatile int*>(nullptr);
}

E2E_EXPORT int __cdecl StartsThreadThenLeavesArguments(int first, int second) {
  Journal("StartsThreadThenLeavesArguments", Number(first) + " " + Number(second));
  // x64 has one convention, and there this call returns normally: its thread keeps the
  // module itself. On 32-bit x86 the call fails, and the reference that keeps the copy in
  // use while clean-up runs is the one the failed call left.
  StartThread(sizeof(void*) == 8);
  return 1;
}

// Waits, so that threads started by earlier actions get their time in the same process.
E2E_EXPORT int __stdcall Pause(int milliseconds) {
  Sleep(static_cast<DWORD>(milliseconds));
  Journal("Pause", Number(milliseconds));
  return 1;
}

// Callees that leave damage behind on their thread: the next action must not notice it.
// Each journals its process and thread, so that a test sees whether the actions after it
// ran in the same process.
namespace {

std::string ProcessAndThread() {
  return "process " + Number(GetCurrentProcessId()) + " thread " + Number(GetCurrentThreadId());
}

// An exception frame of the callee's own at the head of the thread's frame list, whose
// handler continues after the exception it knows; reached only through fs:[0].
constexpr DWORD kHandledCode = 0xE0ABC002;
volatile LONG handledExceptions = 0;

EXCEPTION_DISPOSITION __cdecl ContinueAfterOwnException(EXCEPTION_RECORD* record, void*, CONTEXT*, void*) {
  if (record->ExceptionCode != kHandledCode || (record->ExceptionFlags & EXCEPTION_NONCONTINUABLE))
    return ExceptionContinueSearch;
  InterlockedIncrement(&handledExceptions);
  return ExceptionContinueExecution;
}

char repeatedText[8192];

}  // namespace

// stdcall with eight parameters: writes 0x05050505 into each (called with none, into the
// eight words above its return address).
E2E_EXPORT int __stdcall WritesEight(volatile int a, volatile int b, volatile int c, volatile int d, volatile int e,
                                     volatile int f, volatile int g, volatile int h) {
  Journal("WritesEight", ProcessAndThread());
  volatile int* parameters[] = {&a, &b, &c, &d, &e, &f, &g, &h};
  for (volatile int* parameter : parameters) *parameter = 0x05050505;
  return 8;
}

// 32-bit: raises an exception under a frame of its own at fs:[0] and handles it; returns how
// many it handled (1), or never returns when the thread's frame list is damaged.
E2E_EXPORT int __stdcall RaisesAndHandles() {
  NT_TIB* tib = reinterpret_cast<NT_TIB*>(NtCurrentTeb());
  EXCEPTION_REGISTRATION_RECORD* const before = tib->ExceptionList;
  struct {
    void* next;
    void* handler;
  } volatile record = {before, reinterpret_cast<void*>(&ContinueAfterOwnException)};
  handledExceptions = 0;
  tib->ExceptionList = reinterpret_cast<EXCEPTION_REGISTRATION_RECORD*>(const_cast<void**>(&record.next));
  RaiseException(kHandledCode, 0, 0, nullptr);
  tib->ExceptionList = before;
  Journal("RaisesAndHandles", ProcessAndThread() + " handled " + Number(handledExceptions));
  return handledExceptions;
}

// Recurses with 256 bytes of locals per level until the stack overflows.
E2E_EXPORT int __stdcall OverflowsTheStack() {
  Journal("OverflowsTheStack", ProcessAndThread());
  return static_cast<int>(RecurseUntilTheStackOverflows());
}

// A text of length letters 'r' (at most 8191), kept in this module.
E2E_EXPORT const char* __stdcall RepeatedText(int length) {
  Journal("RepeatedText", ProcessAndThread());
  if (length < 0) length = 0;
  if (length >= static_cast<int>(sizeof repeatedText)) length = sizeof repeatedText - 1;
  std::memset(repeatedText, 'r', static_cast<std::size_t>(length));
  repeatedText[length] = '\0';
  return repeatedText;
}
