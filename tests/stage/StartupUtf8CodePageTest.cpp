// Start-up and actions under the UTF-8 ANSI code page (65001), where most characters take
// three bytes: a UTF-16 description file of mostly non-ASCII text must read whole. The test
// program runs with that code page (see tests.cmake); it fails at once under any other.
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
using testing::StartsWith;

std::string Utf16LeBytes(const std::u16string& units) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : units) bytes += static_cast<char>(unit & 0xFF), bytes += static_cast<char>(unit >> 8);
  return bytes;
}

TEST(StartupUtf8CodePage, RunsUnderCodePage65001) { ASSERT_THAT(GetACP(), Eq(65001u)); }

// A Japanese author's file: notes in kanji around the section, and a module named 表示.dll.
// The immediate action runs the same on the file staged by hand and after start-up, and the
// in-script action runs from the copy start-up made.
TEST(StartupUtf8CodePage, Utf16DescriptionOfMostlyWideCharactersServesItsActions) {
  ASSERT_THAT(GetACP(), Eq(65001u));
  ResetSilentForTests();
  RecordingWindowing windowing;
  TestSession session("front.msi");
  std::u16string note = u";";
  for (int i = 0; i < 40; ++i) note += u"\u8868\u793A\u8A2D\u5B9A";  // 表示設定
  const std::u16string head = note + u"\r\n[DLL3]\r\n" + note + u"\r\nModule=\u8868\u793A.dll\r\n";
  const std::u16string tail = u"Func=Sum2\r\nReturn=[SUM], NUMBER\r\nArg0=in, 3, NUMBER\r\nArg1=in, 4, NUMBER\r\n";
  const std::string description = Utf16LeBytes(head + u"Source=Binary, FrontModule\r\n" + tail);
  const std::string copy = TempFolder() + "\xE8\xA1\xA8\xE7\xA4\xBA.dll";  // 表示.dll in UTF-8

  auto runAction = [&](bool inScript) {
    ForwardingInstaller installer;
    installer.scheduled = inScript;
    installer.noDatabase = inScript;
    session.SetProperty("SUM", "");
    UINT result = inScript ? DispatchInScript(session.Handle(), "DLL3", "DeferredThree")
                           : DispatchAction(session.Handle(), "DLL3");
    return std::to_string(result) + " SUM=" + session.Property("SUM");
  };
  {
    StagedFileFixture byHand(session.Handle(), description);
    EXPECT_THAT(runAction(false), Eq("0 SUM=7"));
  }

  {
    ServedDescription served(description);
    ASSERT_THAT(RunStartup(session.Handle()), Eq(0u));
  }
  const std::string staged = StagedFileFixture::PathFor(session.Handle());
  const std::string debuggerCopy = ReadProfileEntry(staged, "MsiDebugger", "VNMsiDbgINI");
  // UTF-16 still, and the author's bytes up to the rewritten Source entry as they were.
  const std::string afterStartup = ReadFileBytes(staged);
  EXPECT_THAT(afterStartup, StartsWith(Utf16LeBytes(head + u"Source=BinaryDefered,")));
  EXPECT_THAT(ReadFileBytes(copy), Eq(ReadFileBytes(FixturePath("zelk_front_module.dll"))));
  EXPECT_THAT(runAction(false), Eq("0 SUM=7"));
  EXPECT_THAT(runAction(true), Eq("0 SUM="));  // no properties to write from the script
  EXPECT_THAT(windowing.boxes, IsEmpty());

  EXPECT_THAT(RunCleanup(session.Handle()), Eq(0u));
  EXPECT_FALSE(FileExists(copy)) << "the copy stays behind";
  EXPECT_FALSE(FileExists(staged));
  EXPECT_FALSE(FileExists(debuggerCopy)) << "the debugger settings copy stays behind";
  DeleteFileA(debuggerCopy.c_str());
}

}  // namespace
