// The 64-bit call: the words in rcx, rdx, r8, r9 (copied into xmm0-xmm3 too, so that a
// callee with a floating-point parameter among its first four gets the same bits) and the
// rest on the stack above the 32-byte home area, rsp 16-byte aligned at the call. The
// caller removes the arguments, so the stack test checks what a callee can break instead:
// rsp and the non-volatile registers rbx, rbp, rsi, rdi, r12-r15 must come back as they
// went. Faults are caught through the unwind data below, which names GuardedCallHandler
// (GuardedCallX64Handler.cpp); it unwinds to GuardedCallRecover.
//
// Stack of GuardedCall while the callee runs (addresses grow upwards; S = rbp):
//
//   S+144  result               (GuardedCallResult*, the fifth parameter)
//   S+112  home area of our caller: entry, words, count, breakBeforeCall are in registers
//   S+104  return address
//   S+96   rbp, S+88 rbx, S+80 rsi, S+72 rdi, S+64 r12, S+56 r13, S+48 r14, S+40 r15
//          (the caller's values, put back on every path)
//   S+32   breakBeforeCall
//   S+24   rsp expected after the call
//   S+16   result
//   S+8    entry
//   S+0    S itself                 <- rbp: the frame of the unwind data
//   S-64   slack, eight zero words
//          a zero word when an odd number of words goes on the stack
//          words[count-1] .. words[4]
//   home area, 32 bytes             <- rsp at the call
//
// The slack keeps the frame out of reach of a callee that expects more parameters than it
// was given: it reads zeros there, and what it writes into its parameters lands there.
//
// During the call every non-volatile register holds S. Afterwards S is taken from rbp, or,
// when the callee changed rbp, from two other non-volatile registers that still agree, so
// that one broken register does not lose the frame.

#include "invoke/GuardedCallX64Frame.h"

        .text
        .globl  GuardedCall
        .globl  GuardedCallRecover
        .def    GuardedCall; .scl 2; .type 32; .endef
        .seh_proc GuardedCall
GuardedCall:
        pushq   %rbp
        .seh_pushreg %rbp
        pushq   %rbx
        .seh_pushreg %rbx
        pushq   %rsi
        .seh_pushreg %rsi
        pushq   %rdi
        .seh_pushreg %rdi
        pushq   %r12
        .seh_pushreg %r12
        pushq   %r13
        .seh_pushreg %r13
        pushq   %r14
        .seh_pushreg %r14
        pushq   %r15
        .seh_pushreg %r15
        subq    $40, %rsp
        .seh_stackalloc 40
        movq    %rsp, %rbp
        .seh_setframe %rbp, 0
        .seh_handler GuardedCallHandler, @except
        .seh_endprologue

        movq    %rbp, 0(%rbp)
        movq    %rcx, 8(%rbp)
        movq    144(%rbp), %rax
        movq    %rax, GUARDED_X64_FRAME_RESULT(%rbp)
        movl    %r9d, 32(%rbp)

        // Clear the whole result, then note what goes out: eight bytes a word.
        movq    %rax, %r10
        movl    $GUARDED_X64_RESULT_SIZE / 8, %ecx
0:      movq    $0, (%r10)
        addq    $8, %r10
        decl    %ecx
        jnz     0b
        leal    0(,%r8,8), %ecx
        movl    %ecx, GUARDED_X64_RESULT_BYTES_PUSHED(%rax)

        // Slack.
        xorl    %eax, %eax
        movl    $8, %ecx
1:      pushq   %rax
        decl    %ecx
        jnz     1b

        // The words beyond the fourth, last first.
        movq    %r8, %rcx
        subq    $4, %rcx
        jbe     3f
        testb   $1, %cl
        jz      2f
        pushq   %rax
2:      pushq   24(%rdx,%rcx,8)
        decq    %rcx
        jnz     2b
3:      subq    $32, %rsp
        movq    %rsp, 24(%rbp)

        // The first four words, zero where there are fewer.
        movq    %rdx, %r11
        movq    %r8, %r10
        xorl    %ecx, %ecx
        xorl    %edx, %edx
        xorl    %r8d, %r8d
        xorl    %r9d, %r9d
        testq   %r10, %r10
        jz      4f
        movq    0(%r11), %rcx
        cmpq    $2, %r10
        jb      4f
        movq    8(%r11), %rdx
        cmpq    $3, %r10
        jb      4f
        movq    16(%r11), %r8
        cmpq    $4, %r10
        jb      4f
        movq    24(%r11), %r9
4:      movq    %rcx, %xmm0
        movq    %rdx, %xmm1
        movq    %r8, %xmm2
        movq    %r9, %xmm3

        movq    %rbp, %rbx
        movq    %rbp, %rsi
        movq    %rbp, %rdi
        movq    %rbp, %r12
        movq    %rbp, %r13
        movq    %rbp, %r14
        movq    %rbp, %r15
        movq    8(%rbp), %rax
        cmpl    $0, 32(%rbp)
        jne     5f
        // The thread's last error is cleared right before the call (and before the trap, which
        // must stay right before it).
        movl    $0, %gs:GUARDED_X64_TEB_LAST_ERROR
        callq   *%rax
        jmp     6f
        // The trap sits right before the call: a debugger that stops at it reaches the
        // callee's first instruction in two single steps.
5:      movl    $0, %gs:GUARDED_X64_TEB_LAST_ERROR
        int3
        callq   *%rax

        // The last error first, before anything can change it (r11 is free until 9).
6:      movl    %gs:GUARDED_X64_TEB_LAST_ERROR, %r11d
        // Find the frame again.
        movq    %rbp, %rcx
        cmpq    %rbx, %rcx
        je      7f
        movq    %rbx, %rcx
        cmpq    %rsi, %rcx
        je      7f
        movq    %rsi, %rcx
        cmpq    %rdi, %rcx
        je      7f
        movq    %r12, %rcx
        cmpq    %r13, %rcx
        je      7f
        movq    %r14, %rcx
        cmpq    %r15, %rcx
        je      7f
        movq    %rbp, %rcx
        // How far rsp moved up from where it was at the call (0 for a callee that keeps
        // the convention); balanced when rsp and every non-volatile register are as they
        // went.
7:      movq    %rsp, %rdx
        subq    24(%rcx), %rdx
        movq    GUARDED_X64_FRAME_RESULT(%rcx), %r10
        movl    %edx, GUARDED_X64_RESULT_BYTES_REMOVED(%r10)
        xorl    %edx, %edx
        cmpq    24(%rcx), %rsp
        jne     8f
        cmpq    %rcx, %rbp
        jne     8f
        cmpq    %rcx, %rbx
        jne     8f
        cmpq    %rcx, %rsi
        jne     8f
        cmpq    %rcx, %rdi
        jne     8f
        cmpq    %rcx, %r12
        jne     8f
        cmpq    %rcx, %r13
        jne     8f
        cmpq    %rcx, %r14
        jne     8f
        cmpq    %rcx, %r15
        jne     8f
        movl    $1, %edx
8:      movq    %rcx, %rbp
        jmp     9f

        // Recovery point: entered from RtlUnwindEx with rax = S. The handler has filled in
        // the fault; the rest of the result stays cleared.
GuardedCallRecover:
        cld
        movq    %rax, %rbp
        jmp     10f

9:      movq    GUARDED_X64_FRAME_RESULT(%rbp), %rcx
        movq    %rax, GUARDED_X64_RESULT_WORD(%rcx)
        movl    %edx, GUARDED_X64_RESULT_BALANCED(%rcx)
        movl    %r11d, GUARDED_X64_RESULT_LAST_ERROR(%rcx)
10:     leaq    40(%rbp), %rsp
        popq    %r15
        popq    %r14
        popq    %r13
        popq    %r12
        popq    %rdi
        popq    %rsi
        popq    %rbx
        popq    %rbp
        ret
        .seh_endproc
