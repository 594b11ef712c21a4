// Start-up and clean-up under the ANSI code page 932, where the trail byte of many
// characters is 0x5C, the backslash. The test program runs with that code page (see
// tests.cmake); it fails at once under any other.
#include <gmock/gmock.h>

#include <string>

#include "base/ModuleState.h"
#include "front/Dispatcher.h"
#include "stage/Startup.h"
#include "support/ForwardingInstaller.h"
#include "support/HandoverRecordText.h"
#include "support/RecordingWindowing.h"
#include "support/ServedDescription.h"
#include "support/StagedFileFixture.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

namespace {

using testing::Eq;
using testing::IsEmpty;

// "表示.dll" and "能示.dll": different names that end in the same bytes after a 0x5C.
const std::string kFirst = "\x95\x5C\x8E\xA6.dll";
const std::string kSecond = "\x94\x5C\x8E\xA6.dll";

TEST(StartupCodePage, RunsUnderCodePage932) { ASSERT_THAT(GetACP(), Eq(932u)); }

// DLL3 and DLL6 are targets of in-script rows: each gets its copy under its own name, each
// action runs its own, and clean-up removes both.
TEST(StartupCodePage, CopiesNamedWithDoubleByteCharactersStayApart) {
  ASSERT_THAT(GetACP(), Eq(932u));
  ResetSilentForTests();
  RecordingWindowing windowing;
  TestSession session("front.msi");
  const std::string copies[] = {TempFolder() + kFirst, TempFolder() + kSecond};
  const std::string sum = "Arg0=in, 3, NUMBER\r\nArg1=in, 4, NUMBER\r\n";
  {
    ServedDescription served("[DLL3]\r\nModule=" + kFirst + "\r\nSource=Binary, FrontModule\r\nFunc=Sum2\r\n" + sum +
                             "[DLL6]\r\nModule=sub\\" + kSecond + "\r\nSource=Binary, FrontModule\r\nFunc=Zero\r\n");
    ASSERT_THAT(RunStartup(session.Handle()), Eq(0u));
  }
  const std::string staged = StagedFileFixture::PathFor(session.Handle());
  const std::string debuggerCopy = ReadProfileEntry(staged, "MsiDebugger", "VNMsiDbgINI");
  EXPECT_THAT(ReadProfileEntry(staged, "DLL3", "Source"), Eq("BinaryDefered," + copies[0]));
  EXPECT_THAT(ReadProfileEntry(staged, "DLL6", "Source"), Eq("BinaryDefered," + copies[1]));
  for (const std::string& copy : copies)
    EXPECT_THAT(ReadFileBytes(copy), Eq(ReadFileBytes(FixturePath("zelk_front_module.dll")))) << copy;
  EXPECT_FALSE(FileExists(TempFolder() + "\x8E\xA6.dll"));

  {
    // As from the installation script: no database, each action on its own copy.
    ForwardingInstaller installer;
    installer.scheduled = true;
    installer.noDatabase = true;
    EXPECT_THAT(DispatchInScript(session.Handle(), "DLL3", "DeferredThree"), Eq(0u));
    EXPECT_THAT(DispatchInScript(session.Handle(), "DLL6", "DeferredSix"), Eq(1603u));
  }
  EXPECT_THAT(windowing.boxes, IsEmpty());

  EXPECT_THAT(RunCleanup(session.Handle()), Eq(0u));
  for (const std::string& copy : copies) EXPECT_FALSE(FileExists(copy)) << copy << " stays behind";
  EXPECT_FALSE(FileExists(staged));
  EXPECT_FALSE(FileExists(debuggerCopy)) << "the debugger settings copy stays behind";
  DeleteFileA(debuggerCopy.c_str());
}

}  // namespace
