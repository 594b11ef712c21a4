#include "invoke/StackImbalanceText.h"

#include <cstdio>

namespace {

constexpr std::int32_t kWordBytes = 4;

std::string Arguments(std::int64_t count) { return std::to_string(count) + (count == 1 ? " argument" : " arguments"); }

// What a removed byte count says about the function, where it says anything.
std::string RemovedBytesCause(std::int32_t bytesRemoved, std::uint32_t described) {
  // Widened before the sign is turned, since the lowest 32-bit value has no positive counterpart
  // in 32 bits.
  if (bytesRemoved < 0)
    return "it left " + std::to_string(-static_cast<std::int64_t>(bytesRemoved)) + " bytes of its own on the stack";
  if (bytesRemoved % kWordBytes != 0) return "not a whole number of 32-bit arguments";
  // With 12 bytes pushed and 16 removed, taken is 4 and described is 3.
  std::int32_t taken = bytesRemoved / kWordBytes;
  return "it takes " + Arguments(taken) + ", " + std::to_string(described) + (described == 1 ? " was" : " were") +
         " described";
}

std::string StdcallText(std::uint32_t bytesPushed, std::int32_t bytesRemoved) {
  char figures[64];
  const std::uint32_t described = bytesPushed / kWordBytes;
  if (bytesRemoved == 0) {
    std::snprintf(figures, sizeof figures, "removed 0 of %u bytes", static_cast<unsigned>(bytesPushed));
    return std::string(figures) + ": a cdecl function? (Convention=cdecl calls one)";
  }
  std::snprintf(figures, sizeof figures, "removed %d of %u", static_cast<int>(bytesRemoved),
                static_cast<unsigned>(bytesPushed));
  // Equal counts get the bare figures, as there is no difference to explain.
  if (bytesRemoved == static_cast<std::int32_t>(bytesPushed)) return std::string(figures) + " bytes";
  return std::string(figures) + ": " + RemovedBytesCause(bytesRemoved, described);
}

std::string CdeclText(std::uint32_t bytesPushed, std::int32_t bytesRemoved) {
  char figures[96];
  std::snprintf(figures, sizeof figures, "removed %d, expected 0 (Convention=cdecl, %u bytes pushed)",
                static_cast<int>(bytesRemoved), static_cast<unsigned>(bytesPushed));
  std::string text = figures;
  if (bytesRemoved == 0) return text;
  // 12 bytes removed read as a stdcall function of 3 arguments. Negative or uneven counts go on to
  // RemovedBytesCause, which answers them before it comes to compare argument counts.
  if (bytesRemoved > 0 && bytesRemoved % kWordBytes == 0)
    return text + ": a stdcall function of " + Arguments(bytesRemoved / kWordBytes) + "?";
  return text + ": " + RemovedBytesCause(bytesRemoved, bytesPushed / kWordBytes);
}

}  // namespace

std::string StackImbalanceText(std::uint32_t bytesPushed, std::int32_t bytesRemoved, CallConvention convention) {
  return convention == CallConvention::kCdecl ? CdeclText(bytesPushed, bytesRemoved)
                                              : StdcallText(bytesPushed, bytesRemoved);
}
