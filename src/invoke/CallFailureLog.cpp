#include "invoke/CallFailureLog.h"

#include <cstdio>

#include "base/ActionLog.h"
#include "base/SystemMessageText.h"
#include "image/ExportNames.h"
#include "image/PeHeaders.h"
#include "invoke/FaultText.h"
#include "invoke/LoadFailureText.h"
#include "invoke/StackImbalanceText.h"

namespace {

// Only a 32-bit call primitive measures how many bytes the callee removed; where the caller
// removes the words, the primitive checks the stack pointer and the registers instead.
constexpr bool kCalleeRemovesWords = sizeof(void*) == 4;

// The machine whose modules this process loads.
constexpr std::uint16_t kProcessMachine = sizeof(void*) == 8 ? kMachineX64 : kMachineX86;

// Pads to at least eight digits, so 0x1234 becomes 0x00001234. A 64-bit value needs 19 bytes with
// prefix and zero, which fits.
std::string Hex(unsigned long long value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%08llX", value);
  return text;
}

}  // namespace

void LogUnbalancedStack(const char* functionName, const CallOutcome& outcome, CallConvention convention) {
  if (!kCalleeRemovesWords) {
    ActionLog::Write(
        "unbalanced stack: %s did not leave the stack pointer and the registers it must keep as "
        "the convention asks",
        functionName);
    return;
  }
  ActionLog::Write("unbalanced stack: %s %s", functionName,
                   StackImbalanceText(outcome.bytesPushed, outcome.bytesRemoved, convention).c_str());
}

void LogCalleeFault(const CalleeFault& fault, const std::vector<ArgWord>& words, const std::vector<bool>& maskedWords) {
  std::string arguments;
  bool anyMasked = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // A word the list does not cover is masked: the list comes from the same call.
    const bool masked = i >= maskedWords.size() || maskedWords[i];
    if (!arguments.empty()) arguments += ", ";
    arguments += masked ? std::string(ActionLog::kMask) : Hex(words[i]);
    anyMasked = anyMasked || masked;
  }
  // A masked word may be what the callee touched or jumped to, or lead to it (an index, an
  // offset): with one masked, neither the access address nor the faulting one is shown.
  const char* addressMask = anyMasked ? ActionLog::kMask : nullptr;
  std::string where;
  if (fault.address) {
    where = anyMasked ? std::string(addressMask) : Invocation().CodeLocation(fault.address);
    if (where.empty()) where = Hex(fault.address) + " (in no module)";
    where = " at " + where;
  }
  ActionLog::Write("fault: %s%s; argument words: %s", FaultText(fault, addressMask).c_str(), where.c_str(),
                   arguments.empty() ? "none" : arguments.c_str());
}

void LogMissingExport(ModuleHandle module, const char* functionName) {
  const std::vector<std::string> exports = Invocation().ExportNames(module);
  PeExportTable table;
  for (const std::string& name : exports) {
    PeExport entry;
    entry.name = name;
    table.exports.push_back(entry);
  }
  std::vector<const PeExport*> variants = SimilarExports(table, functionName);
  if (variants.empty()) {
    ActionLog::Write(
        "no export %s, nor one that differs from it only in letter case or decoration "
        "(the module exports %u %s)",
        functionName, static_cast<unsigned>(exports.size()), exports.size() == 1 ? "name" : "names");
    return;
  }
  std::string list;
  for (const PeExport* variant : variants) list += (list.empty() ? "" : ", ") + variant->name;
  ActionLog::Write("no export %s; exports that differ from it only in letter case or decoration: %s", functionName,
                   list.c_str());
}

void LogModuleLoadFailure(const char* modulePath, const ModuleLoadError& error) {
  // The finished text goes in as an argument and not as the format, because a path may itself
  // contain a percent sign.
  ActionLog::Write("%s", LoadFailureText(modulePath, error, SystemMessageText(error.code), kProcessMachine).c_str());
}
