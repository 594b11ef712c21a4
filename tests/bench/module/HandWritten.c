// A custom action as a package author writes one by hand, for the end-to-end comparison:
// it reads a property, calls lstrlenA on its value and sets the length as another property.
#include <windows.h>
#include <msi.h>
#include <msiquery.h>

__declspec(dllexport) UINT __stdcall CountText(MSIHANDLE session) {
  char text[256];
  DWORD size = sizeof text;
  if (MsiGetPropertyA(session, "BENCH_TEXT", text, &size) != ERROR_SUCCESS) text[0] = '\0';
  char length[16];
  wsprintfA(length, "%d", lstrlenA(text));
  return MsiSetPropertyA(session, "BENCH_LEN", length);
}
