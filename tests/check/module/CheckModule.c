/* The module that the checker's test packages call: functions whose exported names and
   stack use the checks read (a plain stdcall name, a decorated one, a cdecl function), and a
   pair whose names say the kind of text they take. CheckModule.def names the exports exactly
   (the 64-bit build, which has no decorations, exports every function by its name). */
#include <stdio.h>
#include <string.h>
#include <wchar.h>

int __stdcall AddNumbers(int first, int second) { return first + second; }

int __stdcall MakeGreeting(const char* name, char* greeting) {
  snprintf(greeting, 1024, "Hello, %s!", name);
  return 1;
}

int __stdcall DoubleInPlace(int* value) {
  *value *= 2;
  return 1;
}

/* Exported with its decoration: Decorated@12. */
int __stdcall Decorated(int a, int b, int c) { return a + b + c + 1; }

/* The caller removes the words: its return instruction is a plain ret. */
int __cdecl CdeclSum(int first, int second) { return first + second; }

/* The length of a text of each kind: the units before the first zero unit. */
int __stdcall TextLengthW(const wchar_t* text) { return (int)wcslen(text); }
int __stdcall TextLengthA(const char* text) { return (int)strlen(text); }
