/* Stands in for Zelk.dll in packages that are checked but never installed: the exports of
   the module by name (ZelkStartup, ZelkCleanup and the first DLLn). */
typedef unsigned long MSIHANDLE;
#define ACTION(name)                                                 \
  __declspec(dllexport) unsigned __stdcall name(MSIHANDLE session) { \
    (void)session;                                                   \
    return 0;                                                        \
  }
ACTION(ZelkStartup)
ACTION(ZelkCleanup)
ACTION(DLL0)
ACTION(DLL1) ACTION(DLL2) ACTION(DLL3) ACTION(DLL4) ACTION(DLL5) ACTION(DLL6) ACTION(DLL7) ACTION(DLL8) ACTION(DLL9)
