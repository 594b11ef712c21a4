// What the log says about a call that failed, before the failure's own message: the stack
// figures and their likely cause, the exception and where it happened, the exports that
// come close to a missing one. The loader and the call are played; the log is the real one.
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "base/ActionLog.h"
#include "base/CalleeFault.h"
#include "base/ZelkException.h"
#include "call/FunctionCall.h"
#include "ini/IniFile.h"
#include "invoke/Invoke.h"
#include "support/ByWordWidth.h"
#include "support/FakeInvokePlatform.h"
#include "support/ForwardingInstaller.h"
#include "support/TestSession.h"

namespace {

using testing::AllOf;
using testing::Contains;
using testing::Each;
using testing::HasSubstr;
using testing::Not;

ModuleHandle Handle(int n) { return reinterpret_cast<ModuleHandle>(0x1000 * n); }
EntryAddress Entry(int n) { return reinterpret_cast<EntryAddress>(0x100 * n + 1); }

CalleeFault ReadFault(std::uintptr_t at, std::uintptr_t target) {
  CalleeFault fault{0xC0000005u};
  fault.address = at;
  fault.hasAccess = true;
  fault.accessKind = 0;
  fault.accessTarget = target;
  return fault;
}

CallOutcome Faulted(const CalleeFault& fault) {
  CallOutcome outcome{0, false};
  outcome.bytesPushed = 8;
  outcome.faulted = true;
  outcome.fault = fault;
  return outcome;
}

CallOutcome Unbalanced(std::uint32_t pushed, std::int32_t removed) {
  CallOutcome outcome{7, false};
  outcome.bytesPushed = pushed;
  outcome.bytesRemoved = removed;
  return outcome;
}

// The stack line of Run: the 32-bit figures, or on x64 (where the caller removes the words
// and the figures say nothing) what the x64 check found.
std::string StackLine(const char* figures32) {
  return "DLL1: unbalanced stack: " +
         ByWordWidth<std::string>(figures32,
                                  "Run did not leave the stack pointer and the registers it must keep "
                                  "as the convention asks");
}

struct FailureCase {
  const char* name;
  std::function<void(FakeInvokePlatform&, CFunctionCall&)> arrange;
  std::vector<std::string> lines;    // each must be logged
  std::vector<std::string> nowhere;  // no line may hold these
  const char* firstArgument = "in, [SECRET], NUMBER";
  const char* layouts = "";  // the layout sections a STRUCT argument names
  bool inScript = false;     // the action runs from the installation script
};

class CallFailureLog : public testing::Test {
 protected:
  CallFailureLog() {
    session.SetProperty("MsiHiddenProperties", "SECRET");
    session.SetProperty("SECRET", "305419896");  // 0x12345678
    session.SetProperty("PLAIN", "305419896");
  }
  ~CallFailureLog() override { session.SetProperty("CustomActionData", ""); }

  // The log lines of one call of Run(first argument, in 7) in m.dll, arranged by the case.
  std::vector<std::string> LinesOf(const FailureCase& c) {
    FakeInvokePlatform platform;
    platform.loadable["C:\\Modules\\m.dll"] = Handle(1);
    platform.exports[{Handle(1), "Run"}] = Entry(1);
    installer.infoMessages.clear();
    installer.scheduled = c.inScript;
    CIniFile description;
    description.LoadBytes(c.layouts);
    {
      ActionLog log(session.Handle(), "DLL1");
      CFunctionCall call(session.Handle());
      call.SetDescription(description);
      call.modulePath = "C:\\Modules\\m.dll";
      call.functionName = "Run";
      call.AddArgument(c.firstArgument);
      call.AddArgument("in, 7, NUMBER");
      c.arrange(platform, call);
      try {
        InvokeCall(call);
      } catch (const CZelkException&) {
      } catch (const CalleeFault&) {
      }
    }
    return installer.infoMessages;
  }

  TestSession session{"session.msi"};
  ForwardingInstaller installer;
};

TEST_F(CallFailureLog, SaysWhyTheCallFailed) {
  const FailureCase cases[] = {
      {"read fault inside the module",
       [](FakeInvokePlatform& p, CFunctionCall&) {
         p.outcome = Faulted(ReadFault(0x10001A2B, 0x1234));
         p.codeLocations[0x10001A2B] = "m.dll+0x00001A2B";
       },
       {"DLL1: fault: access violation reading address 0x00001234 (code 0xC0000005) at m.dll+0x00001A2B; "
        "argument words: 0x00000005, 0x00000007"},
       {},
       "in, 5, NUMBER"},
      {"fault outside every module",
       [](FakeInvokePlatform& p, CFunctionCall&) {
         CalleeFault fault{0xC0000094u};
         fault.address = 0x0BADC0DE;
         p.outcome = Faulted(fault);
       },
       {"DLL1: fault: integer divide by zero (code 0xC0000094) at 0x0BADC0DE (in no module); "
        "argument words: 0x00000005, 0x00000007"},
       {},
       "in, 5, NUMBER"},
      // A hidden word may be the very address touched, or where the callee jumped: with one
      // masked, no address of the fault is shown.
      {"read of the hidden word as an address",
       [](FakeInvokePlatform& p, CFunctionCall&) {
         p.outcome = Faulted(ReadFault(0x10001A2B, 0x12345678));
         p.codeLocations[0x10001A2B] = "m.dll+0x00001A2B";
       },
       {"DLL1: fault: access violation reading address ********** (code 0xC0000005) at **********; "
        "argument words: **********, 0x00000007"},
       {"12345678", "305419896", "m.dll+"}},
      {"jump to the hidden word, outside every module",
       [](FakeInvokePlatform& p, CFunctionCall&) {
         CalleeFault fault = ReadFault(0x12345678, 0x12345678);
         fault.accessKind = 8;
         p.outcome = Faulted(fault);
       },
       {"DLL1: fault: access violation executing address ********** (code 0xC0000005) at **********; "
        "argument words: **********, 0x00000007"},
       {"12345678", "in no module"}},
      {"fault without an access, hidden word",
       [](FakeInvokePlatform& p, CFunctionCall&) {
         CalleeFault fault{0xC0000094u};
         fault.address = 0x0BADC0DE;
         p.outcome = Faulted(fault);
       },
       {"DLL1: fault: integer divide by zero (code 0xC0000094) at **********; argument words: **********, "
        "0x00000007"},
       {"12345678", "0BADC0DE"}},
      {"stdcall described, nothing removed",
       [](FakeInvokePlatform& p, CFunctionCall&) { p.outcome = Unbalanced(8, 0); },
       {StackLine("Run removed 0 of 8 bytes: a cdecl function? (Convention=cdecl calls one)")},
       {}},
      {"stdcall described, a word more removed",
       [](FakeInvokePlatform& p, CFunctionCall&) { p.outcome = Unbalanced(8, 12); },
       {StackLine("Run removed 12 of 8: it takes 3 arguments, 2 were described")},
       {}},
      // A function described as cdecl is never suspected of being one.
      {"cdecl described, words removed",
       [](FakeInvokePlatform& p, CFunctionCall& call) {
         call.SetConvention("cdecl");
         p.outcome = Unbalanced(8, 8);
       },
       {StackLine("Run removed 8, expected 0 (Convention=cdecl, 8 bytes pushed): a stdcall function of 2 "
                  "arguments?")},
       {"a cdecl function?"}},
      {"missing export with near names",
       [](FakeInvokePlatform& p, CFunctionCall&) {
         p.exports.clear();
         p.exportNames[Handle(1)] = {"_Run@8", "Other", "run", "RunAll", "@Run@8"};
       },
       {"DLL1: no export Run; exports that differ from it only in letter case or decoration: _Run@8, run, @Run@8"},
       {"Other", "RunAll"}},
      {"missing export, nothing near",
       [](FakeInvokePlatform& p, CFunctionCall&) {
         p.exports.clear();
         p.exportNames[Handle(1)] = {"Other"};
       },
       {"DLL1: no export Run, nor one that differs from it only in letter case or decoration (the module "
        "exports 1 name)"},
       {}},
  };
  for (const FailureCase& c : cases) {
    std::vector<std::string> lines = LinesOf(c);
    for (const std::string& line : c.lines) EXPECT_THAT(lines, Contains(line)) << c.name;
    for (const std::string& text : c.nowhere) EXPECT_THAT(lines, Each(Not(HasSubstr(text)))) << c.name;
  }
}

// A structure's field that a hidden value fills (or that a hidden property receives) makes
// the structure's word a masked one: the callee reads through it, so the address it faults on
// may be the value itself. In the installation script, CustomActionData is such a value.
TEST_F(CallFailureLog, AStructureWithAHiddenFieldMasksTheFault) {
  const auto readsTheValue = [](FakeInvokePlatform& p, CFunctionCall&) {
    p.outcome = Faulted(ReadFault(0x10001A2B, 0x12345678));
    p.codeLocations[0x10001A2B] = "m.dll+0x00001A2B";
  };
  const char* const masked[] = {"12345678", "305419896", "m.dll+"};
  const std::string maskedLine =
      "DLL1: fault: access violation reading address ********** (code 0xC0000005) at "
      "**********; argument words: **********, 0x00000007";
  const FailureCase hidden[] = {
      {"in, a ptr field of the hidden value",
       readsTheValue,
       {maskedLine},
       {},
       "in, Req, STRUCT",
       "[Req]\r\nField0=ptr, [SECRET]\r\n"},
      {"inout, a later field of the hidden value",
       readsTheValue,
       {maskedLine},
       {},
       "inout, Req, STRUCT",
       "[Req]\r\nField0=u8, 1\r\nField1=u32, [SECRET]\r\n"},
      {"in, a str field pointing at a copy of the hidden value",
       readsTheValue,
       {maskedLine},
       {},
       "in, Req, STRUCT",
       "[Req]\r\nField0=str, [SECRET]\r\n"},
      {"out, a field bound for the hidden property",
       readsTheValue,
       {maskedLine},
       {},
       "out, Req, STRUCT",
       "[Req]\r\nField0=ptr, [SECRET]\r\n"},
      {"in script, a field of CustomActionData",
       readsTheValue,
       {maskedLine},
       {},
       "in, Req, STRUCT",
       "[Req]\r\nField0=ptr, [CustomActionData]\r\n",
       true},
  };
  session.SetProperty("CustomActionData", "305419896");
  for (const FailureCase& c : hidden) {
    std::vector<std::string> lines = LinesOf(c);
    EXPECT_THAT(lines, Contains(maskedLine)) << c.name;
    for (const char* text : masked) EXPECT_THAT(lines, Each(Not(HasSubstr(text)))) << c.name;
  }
  // The same value from a property that nobody hides, and CustomActionData in an immediate
  // action, show as they are.
  const FailureCase plain[] = {
      {"in, a ptr field of a plain property",
       readsTheValue,
       {},
       {},
       "in, Req, STRUCT",
       "[Req]\r\nField0=ptr, [PLAIN]\r\n"},
      {"immediate, a field of CustomActionData",
       readsTheValue,
       {},
       {},
       "in, Req, STRUCT",
       "[Req]\r\nField0=ptr, [CustomActionData]\r\n"},
  };
  for (const FailureCase& c : plain) {
    std::vector<std::string> lines = LinesOf(c);
    EXPECT_THAT(lines, Contains(testing::StartsWith("DLL1: fault: access violation reading address 0x12345678 (code "
                                                    "0xC0000005) at m.dll+0x00001A2B; argument words: 0x")))
        << c.name;
  }
}

TEST_F(CallFailureLog, ASuccessfulCallExplainsNothing) {
  FailureCase works{"works", [](FakeInvokePlatform& p, CFunctionCall&) { p.outcome = CallOutcome{1, true}; }, {}, {}};
  std::vector<std::string> lines = LinesOf(works);
  EXPECT_THAT(lines, Contains("DLL1: Run returned 1 (0x00000001)"));
  EXPECT_THAT(lines, Each(AllOf(Not(HasSubstr("fault:")), Not(HasSubstr("unbalanced")), Not(HasSubstr("no export")))));
}

}  // namespace
