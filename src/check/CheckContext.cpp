#include "CheckContext.h"

#include "ModuleFiles.h"

#include "call/CallWords.h"
#include "call/EntryGrammar.h"
#include "installer/DescriptionKeys.h"
#include "installer/SourceEntry.h"

bool SameIniName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Folded by hand, so the locale has no influence and bytes outside A to Z must match exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool IsCallSectionName(const std::string& section) {
  // IsCallExportName wants capitals, so the prefix is matched loosely and then replaced: "dll7" is
  // tested as "DLL7" and passes, "dll07" fails.
  return section.size() > 3 && SameIniName(section.substr(0, 3), "DLL") && IsCallExportName("DLL" + section.substr(3));
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::vector<const ZelkAction*> CheckContext::ActionsOf(const std::string& section) const {
  // The pointers lead into actions and dangle if that vector is changed.
  std::vector<const ZelkAction*> found;
  for (const ZelkAction& action : actions)
    if (action.kind == ZelkAction::Kind::kCall && SameIniName(action.target, section)) found.push_back(&action);
  return found;
}

CallSection ReadCallSection(const Description& ini, const std::string& section) {
  CallSection call;
  call.name = section;
  const std::string source = ini.Value(section, kKeySource);
  SourceEntry entry = SplitSourceEntry(source.c_str());
  call.sourceKind = entry.kind.c_str();
  call.sourceValue = entry.value.c_str();
  call.module = ini.Value(section, kKeyModule);
  call.func = ini.Value(section, kKeyFunc);
  // As the action reads them: it stops at the first missing one or fails past its bound.
  for (unsigned n = 0;; ++n) {
    const std::string key = ArgumentKey(n);
    if (ini.Value(section, key).empty()) break;
    if (n == kMaxArgumentWords) {
      call.tooManyArguments = true;
      break;
    }
    call.argumentKeys.push_back(key);
  }
  CallConvention convention = CallConvention::kStdcall;
  call.conventionKnown = ConventionOf(ini.Value(section, kKeyConvention).c_str(), convention);
  call.cdecl = convention == CallConvention::kCdecl;
  return call;
}

const CWindowsApiTable* ApiTableFor(const CheckContext& context, const CallSection& call) {
  if (!context.api || call.sourceKind != kSourceLocal || call.module.empty() || !NamesSystemFolder(call.module))
    return nullptr;
  return context.api->Get();
}
