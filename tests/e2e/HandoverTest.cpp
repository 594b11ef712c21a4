// What in-script actions get as CustomActionData, installed by the installer itself: the value
// that the package gives the action's property, whatever the command line sets; and, with
// start-up sequenced once more after the immediate actions that make a value, that value.
#include <gmock/gmock.h>

#include <windows.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "PackageRun.h"

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

namespace {

int CountOf(const std::string& log, const std::string& text) {
  int count = 0;
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
  return count;
}

std::vector<std::string> Received(const PackageRun& run) {
  std::vector<std::string> received;
  for (const PackageRun::Call& call : run.Journal()) received.push_back(call.function + " " + call.received);
  return received;
}

// DEFROW has a Property row, DEFSET a set-property action before start-up (and one whose
// condition fails), DEFUNSCHEDULED a set-property action that runs nowhere. A value from the
// command line reaches none of them: start-up replaces it with the package's own, or with
// none, and says so; the command line still reaches what a set-property action formats.
TEST(HandoverValues, OnlyWhatThePackageGivesTravelsAsCustomActionData) {
  const struct {
    const char* what;
    std::string commandLine;
    std::vector<std::string> received;
    std::vector<std::string> replaced;  // the properties whose values start-up replaced
  } cases[] = {
      {"the package's values alone",
       "",
       {"RecordText \"the row's value\"", "RecordText \"set and formatted\"", "RecordText \"\""},
       {}},
      {"every property set on the command line",
       "DEFROW=FROM-THE-COMMAND-LINE DEFSET=FROM-THE-COMMAND-LINE DEFUNSCHEDULED=FROM-THE-COMMAND-LINE "
       "SOURCEWORD=given",
       {"RecordText \"the row's value\"", "RecordText \"set and given\"", "RecordText \"\""},
       {"DEFROW", "DEFUNSCHEDULED"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PackageRun run("e2e_handover_values.msi");
    ASSERT_EQ(run.Install(c.commandLine), 0u) << run.Log();
    EXPECT_EQ(Received(run), c.received) << run.Log();
    const std::string log = run.Log();
    EXPECT_THAT(log, HasSubstr("the package's own value of property DEFROW travels in the record, as "
                               "CustomActionData (its Property row)"));
    EXPECT_THAT(log, HasSubstr("the package's own value of property DEFSET travels in the record, as "
                               "CustomActionData (set-property action SetDefSet, formatted now)"));
    EXPECT_THAT(log, Not(HasSubstr("the package's own value of property DEFUNSCHEDULED")));
    for (const char* property : {"DEFROW", "DEFSET", "DEFUNSCHEDULED"}) {
      const bool replaced = std::find(c.replaced.begin(), c.replaced.end(), property) != c.replaced.end();
      EXPECT_EQ(CountOf(log, std::string("property ") + property + " has a value that the package does not give it"),
                replaced ? 1 : 0)
          << property;
    }
    EXPECT_THAT(run.TempFiles(), IsEmpty());
  }
}

std::string RegistryText(const std::string& key, const char* value) {
  char text[256] = "";
  DWORD size = sizeof text;
  if (RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), value, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
    return "(no value)";
  return text;
}

// DLL3 (1007) makes a GUID; a set-property action (1008) hands it to the in-script action
// WriteInstallId, which writes it to the registry, and DLL5 (1009) writes it into the property
// of RecordInstallId itself; start-up runs again (1010). Both get the GUID of 1007, neither
// value is taken for one from outside, RemoveInstallId keeps its record, and the second
// start-up copies nothing and leaves nothing behind.
TEST(HandoverAgain, TheValueMadeByAnImmediateActionReachesTheInScriptActions) {
  const std::string key = "Software\\ZelkE2E\\handover_again";
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, key.c_str());
  PackageRun run("e2e_handover_again.msi");
  ASSERT_EQ(run.Install(), 0u) << run.Log();
  const std::string log = run.Log();
  auto properties = run.Properties();
  const std::string guid = properties["INSTALLID"];
  ASSERT_TRUE(std::regex_match(guid, std::regex(R"(\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\})"))) << guid;
  EXPECT_EQ(RegistryText(key, "InstallId"), guid);
  EXPECT_EQ(Received(run), (std::vector<std::string>{"RecordText \"" + guid + "\"", "AddNumbers 2 3"})) << log;

  EXPECT_THAT(log, HasSubstr("ZelkStartup: start-up has run in this session already: nothing is staged or copied "
                             "again"));
  EXPECT_THAT(log, HasSubstr("ZelkStartup: DLL4: refreshed the record of in-script action WriteInstallId"));
  EXPECT_THAT(log, HasSubstr("ZelkStartup: DLL6: refreshed the record of in-script action RecordInstallId"));
  EXPECT_THAT(log, HasSubstr("ZelkStartup: DLL8: the record of in-script action RemoveInstallId is unchanged"));
  EXPECT_THAT(log, Not(HasSubstr("does not give it")));
  EXPECT_EQ(CountOf(log, "module copied ahead"), 1) << log;
  EXPECT_EQ(CountOf(log, "ZelkStartup: staged description file"), 1) << log;
  EXPECT_THAT(run.TempFiles(), IsEmpty());
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, key.c_str());
}

}  // namespace
