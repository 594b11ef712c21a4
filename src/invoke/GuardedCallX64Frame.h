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
#define GUARDED_X64_RESULT_SIZE 80
