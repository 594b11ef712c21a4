/* The Windows version whose declarations the table holds: Windows 10, as mingw-w64's own
   default, said here so that the table does not move with the headers' default. Included by
   the headers make_table.py reads, and by the tests that compile against them. */
#define _WIN32_WINNT 0x0A00
#define WINVER 0x0A00
#define _WIN32_IE 0x0A00
#define NTDDI_VERSION 0x0A000000
