// The texts that say why a call failed: what the stack figures and the exception record
// mean, read by a reader of the log.
#include <gmock/gmock.h>

#include <cstdint>
#include <string>

#include "image/PeHeaders.h"
#include "invoke/FaultText.h"
#include "invoke/LoadFailureText.h"
#include "invoke/StackImbalanceText.h"

namespace {

using testing::Eq;

// removed is signed because a function can leave bytes of its own on the stack, which counts as a
// negative removal.
struct ImbalanceCase {
  std::uint32_t pushed;
  std::int32_t removed;
  CallConvention convention;
  const char* text;
};

TEST(StackImbalanceText, NamesTheFiguresAndTheLikelyCause) {
  const ImbalanceCase cases[] = {
      // Described as stdcall (the default).
      {12, 0, CallConvention::kStdcall, "removed 0 of 12 bytes: a cdecl function? (Convention=cdecl calls one)"},
      {4, 0, CallConvention::kStdcall, "removed 0 of 4 bytes: a cdecl function? (Convention=cdecl calls one)"},
      {12, 16, CallConvention::kStdcall, "removed 16 of 12: it takes 4 arguments, 3 were described"},
      {4, 8, CallConvention::kStdcall, "removed 8 of 4: it takes 2 arguments, 1 was described"},
      {12, 4, CallConvention::kStdcall, "removed 4 of 12: it takes 1 argument, 3 were described"},
      {0, 4, CallConvention::kStdcall, "removed 4 of 0: it takes 1 argument, 0 were described"},
      {8, 6, CallConvention::kStdcall, "removed 6 of 8: not a whole number of 32-bit arguments"},
      {8, -4, CallConvention::kStdcall, "removed -4 of 8: it left 4 bytes of its own on the stack"},
      // Described as cdecl: the function must remove nothing.
      {12, 12, CallConvention::kCdecl,
       "removed 12, expected 0 (Convention=cdecl, 12 bytes pushed): a stdcall function of 3 arguments?"},
      {0, 4, CallConvention::kCdecl,
       "removed 4, expected 0 (Convention=cdecl, 0 bytes pushed): a stdcall function of 1 argument?"},
      {8, -8, CallConvention::kCdecl,
       "removed -8, expected 0 (Convention=cdecl, 8 bytes pushed): it left 8 bytes of its own on the stack"},
      {8, 2, CallConvention::kCdecl,
       "removed 2, expected 0 (Convention=cdecl, 8 bytes pushed): not a whole number of 32-bit arguments"},
  };
  for (const ImbalanceCase& c : cases)
    EXPECT_THAT(StackImbalanceText(c.pushed, c.removed, c.convention), Eq(c.text)) << c.pushed << " " << c.removed;
}

struct FaultCase {
  CalleeFault fault;
  const char* text;
};

// Windows gives the kind as 0 for a read, 1 for a write and 8 for execution. hasAccess must be
// set, or the text leaves the access out, as the row with the bare code shows.
CalleeFault Access(std::uintptr_t kind, std::uintptr_t target) {
  CalleeFault fault{0xC0000005u};
  fault.hasAccess = true;
  fault.accessKind = kind;
  fault.accessTarget = target;
  return fault;
}

TEST(FaultText, NamesTheExceptionAndWhatItTouched) {
  // An in-page error carries an access just as an access violation does. Its kind stays at the
  // default, which the expected text gives as reading.
  CalleeFault inPage{0xC0000006u};
  inPage.hasAccess = true;
  inPage.accessTarget = 0x7FFE0000u;
  // Addresses are padded to eight hex digits, so 0x10 appears as 0x00000010. Codes with bit 29
  // set, such as 0xE0000101, are the program's own; the Visual C++ code 0xE06D7363 has that bit
  // too, so its own name must win over the general wording.
  const FaultCase cases[] = {
      {Access(0, 0x1234), "access violation reading address 0x00001234 (code 0xC0000005)"},
      {Access(1, 0x10), "access violation writing address 0x00000010 (code 0xC0000005)"},
      {Access(8, 0xDEADBEEF), "access violation executing address 0xDEADBEEF (code 0xC0000005)"},
      {Access(5, 0x20), "access violation touching address 0x00000020 (code 0xC0000005)"},
      // Without the record's parameters there is nothing to say about the access.
      {CalleeFault{0xC0000005u}, "access violation (code 0xC0000005)"},
      {inPage, "in-page error reading address 0x7FFE0000 (code 0xC0000006)"},
      {CalleeFault{0xC0000094u}, "integer divide by zero (code 0xC0000094)"},
      {CalleeFault{0xC00000FDu}, "stack overflow (code 0xC00000FD)"},
      {CalleeFault{0x80000003u}, "breakpoint (code 0x80000003)"},
      {CalleeFault{0xC000001Du}, "illegal instruction (code 0xC000001D)"},
      {CalleeFault{0xC000008Eu}, "floating-point divide by zero (code 0xC000008E)"},
      {CalleeFault{0xE06D7363u}, "C++ exception (Visual C++) (code 0xE06D7363)"},
      // A code of the program's own, and one the system defines but this table lacks.
      {CalleeFault{0xE0000101u}, "an exception raised by the program (code 0xE0000101)"},
      {CalleeFault{0xC0000135u}, "exception (code 0xC0000135)"},
  };
  for (const FaultCase& c : cases) EXPECT_THAT(FaultText(c.fault), Eq(c.text));
}

TEST(FaultText, AMaskStandsInPlaceOfTheAddressTouched) {
  const FaultCase cases[] = {
      {Access(0, 0x1267), "access violation reading address ** (code 0xC0000005)"},
      {Access(8, 0xDEADBEEF), "access violation executing address ** (code 0xC0000005)"},
      {CalleeFault{0xC0000094u}, "integer divide by zero (code 0xC0000094)"},
  };
  for (const FaultCase& c : cases) EXPECT_THAT(FaultText(c.fault, "**"), Eq(c.text));
}

// systemText may be empty, and then no quotes follow the error number. processMachine is a plain
// value, so one build checks the texts for x86 and x86-64 processes alike.
struct LoadCase {
  ModuleLoadError error;
  const char* systemText;
  std::uint16_t processMachine;
  const char* text;
};

// A file that was there and read.
ModuleLoadError Refused(std::uint32_t code, std::uint16_t machine) {
  ModuleLoadError error;
  error.code = code;
  error.fileFound = true;
  error.fileRead = true;
  error.machine = machine;
  return error;
}

ModuleLoadError Absent(std::uint32_t code) {
  ModuleLoadError error;
  error.code = code;
  return error;
}

// Imports read from the file, and those that the loader's search did not find.
ModuleLoadError ImportsRead(std::vector<std::string> notFound) {
  ModuleLoadError error = Refused(126, kMachineX86);
  error.importsRead = true;
  error.importsNotFound = std::move(notFound);
  return error;
}

TEST(LoadFailureText, GivesTheSystemsWordsAndWhatTheFileAdds) {
  const std::string head = "cannot load module C:\\m.dll: ";
  ModuleLoadError unreadable = Refused(193, 0);
  unreadable.fileRead = false;
  const LoadCase cases[] = {
      {Refused(126, kMachineX86), "Module not found.", kMachineX86,
       "system error 126 \"Module not found.\": the file is there, so a module that it imports (or one that those "
       "import) was not found"},
      {ImportsRead({"msvcr120.dll"}), "Module not found.", kMachineX86,
       "system error 126 \"Module not found.\": the file is there, but the module that it imports, msvcr120.dll, "
       "was not found"},
      {ImportsRead({"a.dll", "b.dll"}), "", kMachineX86,
       "system error 126: the file is there, but the modules that it imports, a.dll, b.dll, were not found"},
      // Every direct import found: the missing one is further down.
      {ImportsRead({}), "", kMachineX86,
       "system error 126: the file is there and each module that it imports is found, so one that those import "
       "was not found"},
      // No file to read: the code says all there is.
      {Absent(126), "Module not found.", kMachineX86, "system error 126 \"Module not found.\""},
      {Refused(193, kMachineX64), "Bad EXE format for %1.", kMachineX86,
       "system error 193 \"Bad EXE format for %1.\": the file is a module for x86-64, and this process runs x86 code"},
      {Refused(193, kMachineX86), "Bad EXE format for %1.", kMachineX64,
       "system error 193 \"Bad EXE format for %1.\": the file is a module for x86, and this process runs x86-64 code"},
      {Refused(193, 0xAA64), "", kMachineX86,
       "system error 193: the file is a module for machine 0xAA64, and this process runs x86 code"},
      {Refused(193, 0), "Bad EXE format for %1.", kMachineX86,
       "system error 193 \"Bad EXE format for %1.\": the file is no module (it has no PE headers)"},
      // A file that could not be read is not taken for one without headers.
      {unreadable, "Bad EXE format for %1.", kMachineX86, "system error 193 \"Bad EXE format for %1.\""},
      // A module for this machine that fails for another reason (its start-up code said no).
      {Refused(1114, kMachineX86), "DLL initialization failed.", kMachineX86,
       "system error 1114 \"DLL initialization failed.\""},
  };
  for (const LoadCase& c : cases)
    EXPECT_THAT(LoadFailureText("C:\\m.dll", c.error, c.systemText, c.processMachine), Eq(head + c.text)) << c.text;
  EXPECT_THAT(LoadFailureText("m.dll", ModuleLoadError(), "", kMachineX86), Eq("cannot load module m.dll"));
}

}  // namespace
