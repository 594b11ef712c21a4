// zelk_stack.dll of the x64 build: functions that break what the x64 stack test checks.
// The caller removes the arguments there, so LeavesTwo and TakesThree keep their names and
// their results from the 32-bit module (they run to their end and keep the sum for
// LastSum) but break the call in the x64 way:
//
//   LeavesTwo(a, b)       returns a + b with rbx changed
//   TakesThree(a, b, c)   returns a + b + c and removes 16 bytes of its caller's stack on
//                         return, as a 32-bit stdcall function would (rsp moved)
//   Changes<reg>()        returns 1 with one non-volatile register changed: ChangesRbx,
//                         ChangesRbp, ChangesRsi, ChangesRdi, ChangesR12 .. ChangesR15
//   CdeclNoArgs()         returns 1, well behaved
//   EntryAlignment()      rsp + 8 modulo 16 at its entry: 0 when rsp was 16-byte aligned at
//                         the call
//   FaultsWithRegistersChanged()
//                         changes rbx, rsi, rdi, r12-r15, then reads address 0x10
//   LastSum()             the sum kept by the last LeavesTwo or TakesThree
//
// None of them has unwind data of its own: they are leaf functions for the unwinder.

        .data
lastSum: .long 0

        .text
        .globl LeavesTwo, TakesThree, CdeclNoArgs, LastSum, EntryAlignment, FaultsWithRegistersChanged
        .globl ChangesRbx, ChangesRbp, ChangesRsi, ChangesRdi
        .globl ChangesR12, ChangesR13, ChangesR14, ChangesR15

LeavesTwo:
        leal    (%rcx,%rdx), %eax
        movl    %eax, lastSum(%rip)
        movq    $0x5A5A, %rbx
        ret

TakesThree:
        leal    (%rcx,%rdx), %eax
        addl    %r8d, %eax
        movl    %eax, lastSum(%rip)
        ret     $16

CdeclNoArgs:
        movl    $1, %eax
        ret

LastSum:
        movl    lastSum(%rip), %eax
        ret

EntryAlignment:
        leaq    8(%rsp), %rax
        andl    $15, %eax
        ret

FaultsWithRegistersChanged:
        movq    $0x10, %rax
        movq    %rax, %rbx
        movq    %rax, %rsi
        movq    %rax, %rdi
        movq    %rax, %r12
        movq    %rax, %r13
        movq    %rax, %r14
        movq    %rax, %r15
        movl    (%rax), %eax
        ret

        .macro CHANGES name, reg
\name:
        notq    \reg
        movl    $1, %eax
        ret
        .endm
        CHANGES ChangesRbx, %rbx
        CHANGES ChangesRbp, %rbp
        CHANGES ChangesRsi, %rsi
        CHANGES ChangesRdi, %rdi
        CHANGES ChangesR12, %r12
        CHANGES ChangesR13, %r13
        CHANGES ChangesR14, %r14
        CHANGES ChangesR15, %r15

        .section .drectve
        .ascii " -export:LeavesTwo -export:TakesThree -export:CdeclNoArgs -export:LastSum -export:EntryAlignment -export:FaultsWithRegistersChanged"
        .ascii " -export:ChangesRbx -export:ChangesRbp -export:ChangesRsi -export:ChangesRdi"
        .ascii " -export:ChangesR12 -export:ChangesR13 -export:ChangesR14 -export:ChangesR15"
