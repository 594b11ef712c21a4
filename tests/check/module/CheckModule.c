/* The module that the checker's test packages call: functions whose exported names and
   stack use the checks read (a plain stdcall name, a decorated one, a cdecl function).
   CheckModule.def names the exports exactly. */
#include <stdio.h>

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
