/*
 * Builds the ANSI code page's table on the first call and hands out that same object afterwards.
 */
#include "ini/SystemCodePage.h"

#include <windows.h>

#include "ini/IniCodePage.h"

namespace {

IniCodePage MakeSystemCodePage() {
  if (const IniCodePage* known = IniCodePage::DoubleByte(GetACP())) return *known;
  CPINFO info = {};
  if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize < 2) return IniCodePage::SingleByte();
  IniCodePage::LeadRange leads[MAX_LEADBYTES / 2] = {};
  // LeadByte holds first and last bytes in pairs: elements 2 and 3 make leads[1].
  for (unsigned i = 0; i < MAX_LEADBYTES / 2; ++i)
    leads[i] = IniCodePage::LeadRange{info.LeadByte[2 * i], info.LeadByte[2 * i + 1]};
  return IniCodePage(0, leads, MAX_LEADBYTES / 2);
}

}  // namespace

const IniCodePage& SystemCodePage() {
  static const IniCodePage page = MakeSystemCodePage();
  return page;
}
