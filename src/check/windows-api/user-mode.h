/* The user-mode API of Windows as mingw-w64 declares it: the headers whose functions and
   structures the Windows API table holds. Read by make_table.py only; never compiled into
   Zelk. Every header that a package's functions come from belongs here. */
#include "windows-version.h"
#include <windows.h>
#include <aclapi.h>
#include <bcrypt.h>
#include <commctrl.h>
#include <dbghelp.h>
#include <dwmapi.h>
#include <iphlpapi.h>
#include <lm.h>
#include <mscat.h>
#include <msi.h>
#include <msiquery.h>
#include <ncrypt.h>
#include <ntsecapi.h>
#include <pathcch.h>
#include <powrprof.h>
#include <psapi.h>
#include <sddl.h>
#include <setupapi.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <strsafe.h>
#include <tlhelp32.h>
#include <userenv.h>
#include <uxtheme.h>
#include <wincred.h>
#include <winevt.h>
#include <winhttp.h>
#include <winreg.h>
#include <winternl.h>
#include <wintrust.h>
#include <wtsapi32.h>
