#pragma once
#include <string>
#include <vector>

#include "call/ArgWord.h"
#include "call/CallWords.h"
#include "invoke/InvokePlatform.h"

// The log lines that say why a call failed, written before the failure is raised; the
// failure's message itself stays as it is. Only failure paths write them.

// "unbalanced stack: Func removed 0 of 12 bytes: a cdecl function? ..."
void LogUnbalancedStack(const char* functionName, const CallOutcome& outcome, CallConvention convention);
// "fault: access violation reading address 0x00001234 (code 0xC0000005) at m.dll+0x00001A2B;
// argument words: 0x00001234". maskedWords tells, for each word, whether the log masks it
// (CFunctionCall::MaskedWords); with one masked, the fault's addresses are masked too.
void LogCalleeFault(const CalleeFault& fault, const std::vector<ArgWord>& words, const std::vector<bool>& maskedWords);
// The module's exports that differ from functionName only in letter case or decoration.
void LogMissingExport(ModuleHandle module, const char* functionName);
// Why the module at modulePath could not be loaded ("cannot load module ...: system error 126
// "...": the file is there, so a module that it imports ... was not found").
void LogModuleLoadFailure(const char* modulePath, const ModuleLoadError& error);
