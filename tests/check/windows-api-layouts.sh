#!/usr/bin/env bash
# The structures of the Windows API table against mingw's own gcc: the table's sizes,
# alignments and field offsets, sizes and kinds, written as C assertions by
# windows_api_asserts and compiled at each width against the headers the table was read from.
#   windows-api-layouts.sh ASSERTS TABLE HEADER GCC32 GCC64 WORK
set -euo pipefail
[ $# -eq 6 ] || { echo "usage: windows-api-layouts.sh ASSERTS TABLE HEADER GCC32 GCC64 WORK" >&2; exit 2; }
asserts="$1" table="$2" header="$3" gcc32="$4" gcc64="$5" work="$6"
mkdir -p "$work"

# Structures that packages pass, and some whose layouts take care: anonymous unions
# (SYSTEM_INFO, INPUT, DEVMODEW), packing (SHELLEXECUTEINFOA at 32 bits, DLGTEMPLATE), 64-bit
# members at 32 bits (MEMORYSTATUSEX, ULARGE_INTEGER), 16-byte alignment (CONTEXT at 64 bits),
# bit fields (LDT_ENTRY, CABINETSTATE), typedef names of structures without a tag (DLGTEMPLATE), a
# union of structures (INPUT_RECORD), structures by value (COORD). The table holds the structures
# that the exported functions' types reach: one that a function takes through a void pointer only
# (VS_FIXEDFILEINFO of VerQueryValueW) has no parameter to be checked against, and is left out.
structures=(
  SYSTEM_INFO OSVERSIONINFOA OSVERSIONINFOW OSVERSIONINFOEXA OSVERSIONINFOEXW RTL_OSVERSIONINFOW RTL_OSVERSIONINFOEXW
  SHELLEXECUTEINFOA SHELLEXECUTEINFOW SHFILEOPSTRUCTA SHFILEOPSTRUCTW SHFILEINFOW NOTIFYICONDATAW BROWSEINFOW
  GUID FILETIME SYSTEMTIME ULARGE_INTEGER LARGE_INTEGER MEMORYSTATUSEX MEMORYSTATUS
  STARTUPINFOA STARTUPINFOW PROCESS_INFORMATION SECURITY_ATTRIBUTES OVERLAPPED CRITICAL_SECTION
  WIN32_FIND_DATAA WIN32_FIND_DATAW BY_HANDLE_FILE_INFORMATION INPUT_RECORD COORD
  POINT RECT SIZE MSG WNDCLASSEXW INPUT DEVMODEW LOGFONTW BITMAPINFOHEADER MENUITEMINFOW DLGTEMPLATE WINDOWPLACEMENT MONITORINFO
  TOKEN_PRIVILEGES LUID_AND_ATTRIBUTES SID_IDENTIFIER_AUTHORITY SERVICE_STATUS SERVICE_STATUS_PROCESS
  PROCESSENTRY32W MODULEENTRY32W SP_DEVINFO_DATA UNICODE_STRING OBJECT_ATTRIBUTES IO_STATUS_BLOCK
  TIME_ZONE_INFORMATION DYNAMIC_TIME_ZONE_INFORMATION CONSOLE_SCREEN_BUFFER_INFO
  CREDENTIALW WTS_SESSION_INFOW SYSTEM_POWER_STATUS PERFORMANCE_INFORMATION
  MEMORY_BASIC_INFORMATION EXCEPTION_RECORD CONTEXT CABINETSTATE IP_ADAPTER_INFO
)
# Only 32-bit Windows has functions that take these.
only32=(LDT_ENTRY)

for bits in 32 64; do
  names=("${structures[@]}")
  if [ "$bits" = 32 ]; then gcc="$gcc32"; names+=("${only32[@]}"); else gcc="$gcc64"; fi
  "$asserts" "$table" "$bits" "$work/layouts$bits.c" "${names[@]}"
  "$gcc" -std=gnu11 -fsyntax-only -include "$header" "$work/layouts$bits.c"
  echo "$(basename "$gcc") agrees at $bits bits"
done
