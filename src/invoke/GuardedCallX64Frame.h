/* Offsets shared by the machine code of GuardedCallX64.S and its exception handler: where
   the frame keeps the result pointer, and where GuardedCallResult holds what the machine
   code writes (GuardedCallX64Handler.cpp checks them against the struct). Plain defines,
   so that the assembler reads them too. */
#pragma once

#define GUARDED_X64_FRAME_RESULT 16
#define GUARDED_X64_RESULT_WORD 0
#define GUARDED_X64_RESULT_BALANCED 8
#define GUARDED_X64_RESULT_BYTES_PUSHED 20
#define GUARDED_X64_RESULT_BYTES_REMOVED 24
#define GUARDED_X64_RESULT_LAST_ERROR 80
#define GUARDED_X64_RESULT_SIZE 88
/* The thread's last error in the thread's own block (gs:[0x68]), as SetLastError writes it. */
#define GUARDED_X64_TEB_LAST_ERROR 0x68
