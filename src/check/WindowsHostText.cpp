/*
 * Chooses code page and converter for this host: a requested number without a double-byte table
 * falls back to single-byte, 0 takes the system's page.
 */
#include "HostText.h"

#include "ini/SystemCodePage.h"
#include "ini/WideTextConversion.h"

const IniCodePage& HostIniCodePage(unsigned requested) {
  const IniCodePage* doubleByte = requested ? IniCodePage::DoubleByte(requested) : nullptr;
  if (requested) return doubleByte ? *doubleByte : IniCodePage::SingleByte();
  return SystemCodePage();
}

Utf16ToAnsi HostUtf16ToAnsi() { return &AnsiFromUtf16; }

unsigned HostConversionCodePage(unsigned requested) { return requested; }  // 0: CP_ACP
