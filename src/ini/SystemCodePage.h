#pragma once

class IniCodePage;

// The tables for the system's ANSI code page: the known double-byte ones by number, any
// other double-byte code page by the lead bytes the platform reports, else single-byte.
const IniCodePage& SystemCodePage();
