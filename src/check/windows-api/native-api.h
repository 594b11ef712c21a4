/* The native API beside the user-mode headers: ntdll's Rtl functions that only the
   kernel-mode headers declare (RtlGetVersion). Parsed after user-mode.h, so that it adds
   only names the user-mode headers leave out. Read by make_table.py only. */
#include "windows-version.h"
#include <ntddk.h>
