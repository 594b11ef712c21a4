// A description file in UTF-16 of several megabytes under the real installer: start-up copies
// it out of the Binary table and adds its entries, and the exports DLL0 .. DLL1000 each find
// their own section among forty thousand others, at once and from the installation script.
#include <gmock/gmock.h>

#include "PackageRun.h"

using testing::ElementsAre;
using testing::Eq;
using testing::Gt;
using testing::Truly;

namespace {

TEST(LargeDescription, AUtf16FileOfSeveralMegabytesServesEveryExport) {
  PackageRun run("e2e_utf16_large.msi");
  EXPECT_THAT(run.Install(), Eq(0u));

  // The staged file is still UTF-16 after start-up's additions, and holds them.
  std::string staged = run.StagedCopy();
  ASSERT_THAT(staged.size(), Gt(5u << 20));
  EXPECT_THAT(staged.substr(0, 2), Eq("\xFF\xFE"));
  std::string narrow;
  for (std::size_t i = 2; i + 1 < staged.size(); i += 2) narrow.push_back(staged[i + 1] ? '?' : staged[i]);
  auto sections = ParseIniText(narrow);
  EXPECT_THAT(sections["ProductCode"]["ProductCode"], Eq(run.ProductCode()));
  EXPECT_THAT(sections["DLL999"]["Source"], Eq("BinaryDefered," + run.TempFolder() + "large999.dll"));
  EXPECT_THAT(sections["DLL1000"]["Source"], Eq("Binary, E2eModule"));

  std::vector<std::string> calls;
  for (const auto& call : run.Journal()) calls.push_back(call.function + " " + call.received);
  EXPECT_THAT(calls,
              ElementsAre("RecordWord 0", "RecordWord 1", "RecordWord 500", "RecordWord 1000", "RecordWord 999"));
  ASSERT_THAT(run.Journal().size(), Eq(5u));
  EXPECT_THAT(run.Journal()[4].modulePath, Eq(run.TempFolder() + "large999.dll"));
  EXPECT_THAT(run.TempFiles(), testing::IsEmpty());
}

}  // namespace
