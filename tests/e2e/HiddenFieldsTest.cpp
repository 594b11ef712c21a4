// Hidden values inside structures, under the installer itself: a callee that reads through a
// field that a hidden value fills faults on that value, and the log shows neither the value
// nor the fault's addresses, immediate and from the installation script (where
// CustomActionData is hidden); a hidden value that does not fit its field is neither quoted
// nor measured; a wide text field filled to its last unit comes back without that unit.
#include <gmock/gmock.h>

#include <sstream>
#include <string>

#include "InstalledPackage.h"
#include "PackageRun.h"

using testing::HasSubstr;
using testing::Not;

namespace {

class HiddenFieldsPackage : public InstalledPackage {
 protected:
  static void SetUpTestSuite() { Install("e2e_hidden_fields.msi"); }

  // The lines of one export's story.
  static std::vector<std::string> LinesOf(const std::string& exportName) {
    std::vector<std::string> lines;
    std::istringstream log(run_->Log());
    for (std::string line; std::getline(log, line);)
      if (line.find(exportName + ": ") != std::string::npos) lines.push_back(line);
    return lines;
  }
};

// 322376503 is 0x13371337: in decimal, in hex of any width, and as the text a str copy holds.
const char* const kSecretForms[] = {"322376503", "13371337"};

TEST_F(HiddenFieldsPackage, AFaultOnAHiddenFieldShowsNoAddress) {
  EXPECT_EQ(exitCode_, 0u) << run_->Log();
  for (const char* action : {"DLL0", "DLL4"}) {
    SCOPED_TRACE(action);
    const std::vector<std::string> lines = LinesOf(action);
    ASSERT_THAT(lines, testing::Contains(HasSubstr(std::string(action) +
                                                   ": fault: access violation reading address "
                                                   "********** (code 0xC0000005) at **********; argument words: "
                                                   "**********")))
        << run_->Log();
    for (const std::string& line : lines)
      for (const char* form : kSecretForms) EXPECT_THAT(line, Not(HasSubstr(form))) << line;
  }
  // The callee ran both times, and faulted: no result line.
  int reads = 0;
  for (const auto& call : run_->Journal()) reads += call.function == "ReadThroughFirstField";
  EXPECT_EQ(reads, 2);
}

TEST_F(HiddenFieldsPackage, AHiddenValueThatDoesNotFitIsNeitherQuotedNorMeasured) {
  const struct {
    const char* action;
    const char* failure;
    const char* told[3];
  } cases[] = {
      {"DLL1",
       "DLL1: failed: Unrecogonizable token '[LongWide] Field0: the value of [LONGSECRET] is no value for "
       "wchar[4]' in DLL_.ini file.",
       {"0123456789", "10 units", "a text of"}},
      {"DLL2",
       "DLL2: failed: Unrecogonizable token '[BigByte] Field0: the value of [P_SECRET] is no value for u8' in "
       "DLL_.ini file.",
       {"9999", "does not fit", "0 to 255"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    const std::vector<std::string> lines = LinesOf(c.action);
    EXPECT_THAT(lines, testing::Contains(HasSubstr(c.failure))) << run_->Log();
    for (const std::string& line : lines)
      for (const char* told : c.told) EXPECT_THAT(line, Not(HasSubstr(told))) << line;
  }
  for (const auto& call : run_->Journal()) EXPECT_NE(call.function, "ReturnWord") << "a call was made";
}

TEST_F(HiddenFieldsPackage, AWideFieldFilledToItsLastUnitGivesTheUnitsBeforeIt) {
  auto properties = run_->Properties();
  EXPECT_EQ(properties["WIDEOK"], "1");
  EXPECT_EQ(properties["WIDEOUT"], "abc");
}

}  // namespace
