// STRUCT arguments in whole actions: the layout section comes from the same description as
// the action's section, for an immediate action (start-up's copy in the session) and for an
// action of the installation script (its hand-over record), and a description without any
// STRUCT stages as it always did.
#include <gmock/gmock.h>

#include <string>

#include "base/ModuleState.h"
#include "front/Dispatcher.h"
#include "stage/Startup.h"
#include "support/ForwardingInstaller.h"
#include "support/RecordingWindowing.h"
#include "support/ServedDescription.h"
#include "support/StagedFileFixture.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

namespace {

using testing::Eq;
using testing::HasSubstr;
using testing::Not;

// GlobalMemoryStatusEx fails (returns FALSE) unless dwLength is the structure's size: the
// result tells whether the layout arrived, also where nothing can be written back.
const std::string kMemoryCall =
    "Module=kernel32.dll\r\nSource=Local\r\nFunc=GlobalMemoryStatusEx\r\nReturn=[MEM_OK], NUMBER\r\n"
    "Arg0=out, memorystatus, STRUCT\r\n";
const std::string kMemoryLayout =
    "[MemoryStatus]\r\nField0=size32\r\nField1=u32, [MEM_LOAD]\r\nField2=u64, [MEM_TOTAL]\r\nField3=u64\r\n"
    "Field4=u64\r\nField5=u64\r\nField6=u64\r\nField7=u64\r\nField8=u64\r\n";

class StructAction : public testing::Test {
 protected:
  void SetUp() override { ResetSilentForTests(); }
  void TearDown() override {
    ResetSilentForTests();
    RunCleanup(session.Handle());
  }
  void Startup(const std::string& description) {
    ServedDescription served(description);
    EXPECT_THAT(RunStartup(session.Handle()), Eq(0u)) << description;
  }

  TestSession session{"front.msi"};
  RecordingWindowing windowing;
};

TEST_F(StructAction, AnImmediateActionReadsItsLayoutFromStartupsDescription) {
  Startup("[DLL1]\r\n" + kMemoryCall + kMemoryLayout);
  session.SetProperty("MEM_TOTAL", "");
  EXPECT_THAT(DispatchAction(session.Handle(), "DLL1"), Eq(0u));
  EXPECT_THAT(session.Property("MEM_OK"), Eq("1"));
  EXPECT_THAT(session.Property("MEM_TOTAL"), Not(Eq("")));
  EXPECT_THAT(session.Property("MEM_TOTAL"), Not(Eq("0")));
  const int load = std::stoi(session.Property("MEM_LOAD"));
  EXPECT_GE(load, 0);
  EXPECT_LE(load, 100);
  EXPECT_TRUE(windowing.boxes.empty());
}

TEST_F(StructAction, AnActionOfTheScriptFindsItsLayoutInItsRecord) {
  // DLL3 is the target of in-script rows of the package. Another layout that no argument
  // names stays out of the record.
  Startup("[DLL3]\r\n" + kMemoryCall + kMemoryLayout + "[Unused]\r\nField0=u8\r\n");
  const std::string record = session.Property("DeferredThree");
  EXPECT_THAT(record, HasSubstr("[memorystatus]\r\nField0=size32\r\nField1=u32, [MEM_LOAD]\r\n"));
  EXPECT_THAT(record, Not(HasSubstr("[Unused]")));
  // The staged file can change before the script runs: the action reads only its record.
  StagedFileFixture tampered(session.Handle(), "[DLL3]\r\n" + kMemoryCall + "[MemoryStatus]\r\nField0=u32\r\n");
  ForwardingInstaller script;
  script.scheduled = true;
  script.noDatabase = true;
  session.SetProperty("CustomActionData", record.c_str());
  EXPECT_THAT(DispatchAction(session.Handle(), "DLL3"), Eq(0u));
  session.SetProperty("CustomActionData", "");
  EXPECT_TRUE(windowing.boxes.empty());
}

TEST_F(StructAction, AnActionOfTheScriptWithoutItsLayoutFailsNamingIt) {
  Startup("[DLL3]\r\n" + kMemoryCall);
  const std::string record = session.Property("DeferredThree");
  ForwardingInstaller script;
  script.scheduled = true;
  script.noDatabase = true;
  session.SetProperty("CustomActionData", record.c_str());
  EXPECT_THAT(DispatchAction(session.Handle(), "DLL3"), Eq(1603u));
  session.SetProperty("CustomActionData", "");
  ASSERT_EQ(windowing.boxes.size(), 1u);
  EXPECT_THAT(windowing.boxes[0].text,
              Eq("Unrecogonizable token '[memorystatus]: no layout section of that name' in DLL_.ini file."));
}

// A description of before STRUCT: the record holds the action's section and start-up's
// sections, exactly as before, and the action gives the same result on it.
TEST_F(StructAction, ADescriptionWithoutStructuresHandsOverWhatItAlwaysDid) {
  Startup(
      "[DLL3]\r\nModule=kernel32.dll\r\nSource=Local\r\nFunc=lstrlenA\r\nReturn=[LENGTH], NUMBER\r\n"
      "Arg0=in, Layout, STRING\r\n[Layout]\r\nField0=u32\r\n");
  const std::string record = session.Property("DeferredThree");
  const std::string productCode = session.Property("ProductCode");
  EXPECT_THAT(record, Eq("ZelkHandover2||-||[DLL3]\r\nArg0=in, Layout, STRING\r\nFunc=lstrlenA\r\n"
                         "Module=kernel32.dll\r\nReturn=[LENGTH], NUMBER\r\nSource=Local\r\n[ProductCode]\r\n"
                         "ProductCode=" +
                         productCode + "\r\n[Debugger Global]\r\nDbgWnd=0\r\n"));
  ForwardingInstaller script;
  script.scheduled = true;
  script.noDatabase = true;
  session.SetProperty("CustomActionData", record.c_str());
  EXPECT_THAT(DispatchAction(session.Handle(), "DLL3"), Eq(0u));
  session.SetProperty("CustomActionData", "");
}

}  // namespace
