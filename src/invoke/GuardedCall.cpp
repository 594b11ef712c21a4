// The only machine-specific code of the invocation: the 32-bit call with its stack test,
// and the structured exception frame around it. GCC has no __try, so the frame is
// registered at fs:[0] by hand.
//
// Stack of GuardedCall while the callee runs (addresses grow upwards):
//
//   ebp+24  result            (GuardedCallResult*)
//   ebp+20  breakBeforeCall
//   ebp+16  count
//   ebp+12  words
//   ebp+8   entry
//   ebp+4   return address
//   ebp+0   caller's ebp
//   ebp-4   ebx, ebp-8 esi, ebp-12 edi
//   ebp-16  frame's ebp       \  the fault frame: an exception registration record
//   ebp-20  handler            | (next, handler) and the frame pointer, all three
//   ebp-24  next              /  checked after the call  <- fs:[0] during the call
//   ebp-280 slack, 64 zero words
//                                 <- recorded stack position; the words go below it
//
// The slack keeps the frame out of reach of a callee that expects more parameters than it
// was given: it reads zeros there, and whatever it writes into its parameters lands there
// rather than on the frame. Its link (next) is kept in the result as well, and the frame is
// unregistered from that copy, so that a callee that writes further still cannot leave
// fs:[0] pointing at its garbage; a frame found written over after the call is reported
// (frameDamaged) and makes the call unbalanced.
//
// On a fault the handler writes the exception's particulars into the result, has RtlUnwind
// run and remove the frames registered above ours (the callee's own, and the dispatcher's),
// then continues at the recovery point with esp at the frame and ebp worked out from the
// frame's address; ebx, esi and edi come back from the saves above. Returning
// ExceptionContinueExecution after RtlUnwind is not an option: the dispatcher's own frame is
// gone by then.

#include "invoke/GuardedCall.h"

#include <cstddef>

static_assert(sizeof(ArgWord) == 4, "the call pushes 32-bit words");
static_assert(sizeof(void*) == 4, "the call primitive is 32-bit x86 code");
static_assert(offsetof(GuardedCallResult, result) == 0 && offsetof(GuardedCallResult, balanced) == 4 &&
                  offsetof(GuardedCallResult, faulted) == 8 && offsetof(GuardedCallResult, faultCode) == 12 &&
                  offsetof(GuardedCallResult, bytesPushed) == 16 && offsetof(GuardedCallResult, bytesRemoved) == 20 &&
                  offsetof(GuardedCallResult, faultAddress) == 24 &&
                  offsetof(GuardedCallResult, faultParameterCount) == 28 &&
                  offsetof(GuardedCallResult, faultParameters) == 32 &&
                  offsetof(GuardedCallResult, frameDamaged) == 40 && offsetof(GuardedCallResult, frameLink) == 44 &&
                  offsetof(GuardedCallResult, lastError) == 48 && sizeof(GuardedCallResult) == 52,
              "the machine code below writes the result at these offsets");

extern "C" __attribute__((naked, noinline, used)) void GuardedCall(void*, const ArgWord*, std::size_t, int,
                                                                   GuardedCallResult*) {
  __asm__(
      "  pushl %ebp\n"
      "  movl  %esp, %ebp\n"
      "  pushl %ebx\n"
      "  pushl %esi\n"
      "  pushl %edi\n"
      // Clear the whole result, then note what is pushed.
      "  movl  24(%ebp), %edi\n"
      "  xorl  %eax, %eax\n"
      "  movl  $13, %ecx\n"
      "  rep stosl\n"
      "  movl  24(%ebp), %edi\n"
      "  movl  16(%ebp), %eax\n"
      "  shll  $2, %eax\n"
      "  movl  %eax, 16(%edi)\n"  // bytesPushed
      // Register the fault frame, its link kept in the result too; then the slack.
      "  pushl %ebp\n"  // frame's ebp
      "  pushl $.Lguarded_call_handler\n"
      "  movl  %fs:0, %eax\n"
      "  pushl %eax\n"            // next
      "  movl  %eax, 44(%edi)\n"  // frameLink
      "  movl  %esp, %fs:0\n"
      "  xorl  %eax, %eax\n"
      "  movl  $64, %ecx\n"
      "0:\n"
      "  pushl %eax\n"
      "  decl  %ecx\n"
      "  jnz   0b\n"
      // Push the words last to first.
      "  movl  12(%ebp), %esi\n"
      "  movl  16(%ebp), %ecx\n"
      "  testl %ecx, %ecx\n"
      "  jz    2f\n"
      "1:\n"
      "  pushl -4(%esi,%ecx,4)\n"
      "  decl  %ecx\n"
      "  jnz   1b\n"
      "2:\n"
      "  movl  8(%ebp), %eax\n"
      "  cmpl  $0, 20(%ebp)\n"
      "  jne   3f\n"
      // The thread's last error (fs:[0x34], the field of the thread's block that
      // SetLastError writes) is cleared right before the call (before the trap, which must
      // stay right before it).
      "  movl  $0, %fs:0x34\n"
      "  call  *%eax\n"
      "  jmp   4f\n"
      // The trap sits right before the call: a debugger that stops at it reaches the
      // callee's first instruction in two single steps.
      "3:\n"
      "  movl  $0, %fs:0x34\n"
      "  int3\n"
      "  call  *%eax\n"
      "4:\n"
      // What the callee removed: esp now against esp at the call (the recorded position
      // less the bytes pushed). Balanced when that is what was pushed.
      "  movl  24(%ebp), %ecx\n"
      "  movl  %eax, 0(%ecx)\n"  // result
      "  movl  %fs:0x34, %edx\n"
      "  movl  %edx, 48(%ecx)\n"  // lastError, before anything can change it
      "  leal  -280(%ebp), %edx\n"
      "  subl  16(%ecx), %edx\n"
      "  negl  %edx\n"
      "  addl  %esp, %edx\n"
      "  movl  %edx, 20(%ecx)\n"  // bytesRemoved
      "  xorl  %eax, %eax\n"
      "  cmpl  16(%ecx), %edx\n"
      "  sete  %al\n"
      // A frame written over by the callee makes the call unbalanced as well.
      "  movl  -24(%ebp), %edx\n"
      "  cmpl  44(%ecx), %edx\n"
      "  jne   8f\n"
      "  cmpl  $.Lguarded_call_handler, -20(%ebp)\n"
      "  jne   8f\n"
      "  cmpl  %ebp, -16(%ebp)\n"
      "  je    9f\n"
      "8:\n"
      "  movl  $1, 40(%ecx)\n"  // frameDamaged
      "  xorl  %eax, %eax\n"
      "9:\n"
      "  movl  %eax, 4(%ecx)\n"  // balanced
      "  leal  -24(%ebp), %esp\n"
      "  jmp   5f\n"
      // Recovery point: entered from the handler with esp at the frame and ebp restored;
      // the handler has filled in the fault, the rest of the result stays cleared.
      ".Lguarded_call_recover:\n"
      "  cld\n"
      "5:\n"
      // Unregister the fault frame on both paths, from the copy of its link: the record on
      // the stack may have been written over.
      "  movl  24(%ebp), %ecx\n"
      "  movl  44(%ecx), %ecx\n"
      "  movl  %ecx, %fs:0\n"
      "  leal  -12(%ebp), %esp\n"
      "  popl  %edi\n"
      "  popl  %esi\n"
      "  popl  %ebx\n"
      "  popl  %ebp\n"
      "  ret\n"
      // The exception handler (cdecl): record, frame, context, dispatcher context.
      ".Lguarded_call_handler:\n"
      "  movl  4(%esp), %eax\n"
      "  testl $6, 4(%eax)\n"  // unwinding or exit-unwinding: nothing to do
      "  jnz   6f\n"
      "  movl  8(%esp), %edx\n"
      "  movl  48(%edx), %ecx\n"  // the frame's result (ebp+24, the frame at ebp-24)
      "  movl  $1, 8(%ecx)\n"     // faulted
      "  movl  (%eax), %edx\n"
      "  movl  %edx, 12(%ecx)\n"  // faultCode
      "  movl  12(%eax), %edx\n"
      "  movl  %edx, 24(%ecx)\n"  // faultAddress
      "  movl  16(%eax), %edx\n"
      "  movl  %edx, 28(%ecx)\n"  // faultParameterCount
      "  cmpl  $1, %edx\n"
      "  jb    7f\n"
      "  movl  20(%eax), %edx\n"
      "  movl  %edx, 32(%ecx)\n"  // faultParameters[0]
      "  cmpl  $2, 16(%eax)\n"
      "  jb    7f\n"
      "  movl  24(%eax), %edx\n"
      "  movl  %edx, 36(%ecx)\n"  // faultParameters[1]
      "7:\n"
      "  movl  8(%esp), %edx\n"
      "  pushl $0\n"                       // return value
      "  pushl %eax\n"                     // exception record
      "  pushl $.Lguarded_call_recover\n"  // target address
      "  pushl %edx\n"                     // target frame: ours stays, all above it go
      "  call  *__imp__RtlUnwind@16\n"
      "  movl  8(%esp), %edx\n"
      "  leal  24(%edx), %ebp\n"
      "  movl  %edx, %esp\n"
      "  jmp   .Lguarded_call_recover\n"
      "6:\n"
      "  movl  $1, %eax\n"  // ExceptionContinueSearch
      "  ret\n");
}
