#include "invoke/FaultText.h"

#include <cstdio>

namespace {

struct NamedCode {
  std::uint32_t code;
  const char* name;
};

// The system's exception codes (ntstatus.h), and the C++ runtimes' own.
constexpr NamedCode kNames[] = {
    {0x80000002u, "datatype misalignment"},
    {0x80000003u, "breakpoint"},
    {0x80000004u, "single step"},
    {0xC0000008u, "invalid handle"},
    {0xC000001Du, "illegal instruction"},
    {0xC0000025u, "noncontinuable exception"},
    {0xC0000026u, "invalid disposition"},
    {0xC000008Cu, "array bounds exceeded"},
    {0xC000008Du, "floating-point denormal operand"},
    {0xC000008Eu, "floating-point divide by zero"},
    {0xC000008Fu, "floating-point inexact result"},
    {0xC0000090u, "floating-point invalid operation"},
    {0xC0000091u, "floating-point overflow"},
    {0xC0000092u, "floating-point stack check"},
    {0xC0000093u, "floating-point underflow"},
    {0xC0000094u, "integer divide by zero"},
    {0xC0000095u, "integer overflow"},
    {0xC0000096u, "privileged instruction"},
    {0xC00000FDu, "stack overflow"},
    {0xC0000374u, "heap corruption"},
    {0xC0000409u, "stack buffer overrun"},
    {0xE06D7363u, "C++ exception (Visual C++)"},
    {0x20474343u, "C++ exception (GCC)"},
};

// These two codes are absent from kNames because their text depends on the fault's access details.
constexpr std::uint32_t kAccessViolation = 0xC0000005u;
constexpr std::uint32_t kInPageError = 0xC0000006u;
// Codes with this bit were raised by a program, not by the system.
constexpr std::uint32_t kCustomerBit = 0x20000000u;

std::string AccessText(const char* what, const CalleeFault& fault, const char* addressMask) {
  if (!fault.hasAccess) return what;
  const char* doing = fault.accessKind == 0   ? "reading"
                      : fault.accessKind == 1 ? "writing"
                      : fault.accessKind == 8 ? "executing"
                                              : "touching";
  char address[24];
  std::snprintf(address, sizeof address, "0x%08llX", static_cast<unsigned long long>(fault.accessTarget));
  return std::string(what) + " " + doing + " address " + (addressMask ? addressMask : address);
}

std::string NameOf(const CalleeFault& fault, const char* addressMask) {
  if (fault.code == kAccessViolation) return AccessText("access violation", fault, addressMask);
  if (fault.code == kInPageError) return AccessText("in-page error", fault, addressMask);
  for (const NamedCode& named : kNames)
    if (named.code == fault.code) return named.name;
  return (fault.code & kCustomerBit) ? "an exception raised by the program" : "exception";
}

}  // namespace

std::string FaultText(const CalleeFault& fault, const char* addressMask) {
  char code[32];
  std::snprintf(code, sizeof code, " (code 0x%08X)", static_cast<unsigned>(fault.code));
  return NameOf(fault, addressMask) + code;
}
