// The installer itself under the ANSI code page 932, where the trail byte of many characters
// is 0x5C, the backslash: module copies named in that code page stay apart, each in-script
// action runs its own, and clean-up removes them. The test program runs with that code page
// (see tests.cmake); it fails at once under any other.
#include <gmock/gmock.h>

#include "PackageRun.h"

using testing::ElementsAre;
using testing::Eq;
using testing::Truly;

namespace {

TEST(CodePage932Install, RunsUnderCodePage932) { ASSERT_THAT(GetACP(), Eq(932u)); }

TEST(CodePage932Install, EachInScriptActionRunsTheCopyNamedForItsModule) {
  ASSERT_THAT(GetACP(), Eq(932u));
  PackageRun run("e2e_codepage.msi");
  EXPECT_THAT(run.Install(), Eq(0u));

  // "表示.dll" and "sub\能示.dll": names that end in the same bytes after a 0x5C.
  const std::string first = run.TempFolder() + "\x95\x5C\x8E\xA6.dll";
  const std::string second = run.TempFolder() + "\x94\x5C\x8E\xA6.dll";
  auto sections = ParseIniText(run.StagedCopy());
  EXPECT_THAT(sections["DLL0"]["Source"], Eq("BinaryDefered," + first));
  EXPECT_THAT(sections["DLL1"]["Source"], Eq("BinaryDefered," + second));

  std::vector<std::string> calls;
  for (const auto& call : run.Journal()) calls.push_back(call.function + " " + call.received + " " + call.modulePath);
  EXPECT_THAT(calls, ElementsAre("AddNumbers 3 4 " + first, "RecordText \"second\" " + second));
  EXPECT_THAT(run.TempFiles(), testing::IsEmpty());
}

}  // namespace
