/* The user-mode API of Windows as mingw-w64 declares it: the headers whose functions and
   structures the Windows API table holds. Read by make_table.py only; never compiled into
   Zelk. Every header that a package's functions come from belongs here. */
#include "windows-version.h"
#include <windows.h>
#include <winternl.h>
#include <winreg.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <sddl.h>
#include <aclapi.h>
#include <ntsecapi.h>
#include <userenv.h>
#include <wtsapi32.h>
#include <psapi.h>
#include <tlhelp32.h>
#include <lm.h>
#include <msi.h>
#include <msiquery.h>
#include <setupapi.h>
#include <wincred.h>
#include <winhttp.h>
#include <iphlpapi.h>
#include <dbghelp.h>
#include <powrprof.h>
#include <pathcch.h>
#include <commctrl.h>
#include <uxtheme.h>
#include <dwmapi.h>
#include <bcrypt.h>
#include <ncrypt.h>
#include <wintrust.h>
#include <mscat.h>
#include <winevt.h>
#include <strsafe.h>
