#include <gmock/gmock.h>

#include <map>
#include <string>

#include "base/ModuleState.h"
#include "front/Dispatcher.h"
#include "stage/PackageValue.h"
#include "stage/Startup.h"
#include "support/CountingInstaller.h"
#include "support/ForwardingInstaller.h"
#include "support/RecordingWindowing.h"
#include "support/ServedDescription.h"
#include "support/StagedFileFixture.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

// What every kind of action asks the installer, call by call. Under msiexec each call is a
// round trip to the installer's process (about a millisecond under Wine, many times the
// module's own work), so these tables are what users wait for: a call that appears here
// without the table being changed on purpose fails the test.
namespace {

using testing::ContainerEq;
using testing::Eq;
using testing::IsEmpty;
using Calls = std::map<std::string, int>;

const std::string kModule = FixturePath("zelk_front_module.dll");
// The module's size in 10240-byte pieces, and the read that finds the end.
const int kBinaryStreamReads =
    static_cast<int>(ReadFileBytes(kModule).size() / 10240 + 1 + (ReadFileBytes(kModule).size() % 10240 ? 1 : 0));

// In- and out-arguments and a Return: a property read, two property writes.
const std::string kCall =
    "Func=Fill\r\nReturn=[CALLS_R], NUMBER\r\nArg0=out, [CALLS_T], STRING\r\nArg1=in, [SIX], POINTER\r\n";

// What every immediate action asks, whatever its call. Each line is a round trip that cannot go:
const Calls kImmediate = {
    // Start-up's description, kept where no other program can change it (the staged file in
    // the temporary folder is anyone's). It also lists the sections that in-script rows of the
    // package target: an action of any other section is immediate, and asks no run mode.
    {"GetProperty ZelkSessionDescription", 1},
    // The log in two messages: the lines up to the call before the module's code (which may
    // hang or end the process and never come back), and the rest after it. One record carries
    // both; making and filling it is the module's own work.
    {"ProcessMessage INFO", 2},
    {"CreateRecord", 1},
    {"RecordSetString 0", 2},
    {"RecordSetString 1", 2},
    {"CloseHandle", 1}};
// The hidden-property list, read when the log first shows a property's value: the package may
// make a property hidden at any time before, so only the list of now masks what it should.
const Calls kShowsPropertyValues = {{"GetProperty MsiHiddenProperties", 1}};
// Whether the action runs from the script, asked where an in-script row targets its section
// (or start-up's description is not in the session): a deferred action answers TRUE to
// SCHEDULED, a rollback or commit action only to its own mode, so an immediate action needs
// all three FALSE before it trusts anything but a hand-over record (it may run as the system
// account).
const Calls kRunModeAsked = {{"GetMode SCHEDULED", 1}, {"GetMode ROLLBACK", 1}, {"GetMode COMMIT", 1}};

// The section text with its [DLL1] header renamed.
std::string ReplacedSection(const std::string& section, const std::string& name) {
  return "[" + name + "]" + section.substr(section.find(']') + 1);
}

Calls Plus(Calls calls, const Calls& more) {
  for (const auto& call : more)
    if (call.second) calls[call.first] += call.second;
  return calls;
}

class InstallerCalls : public testing::Test {
 protected:
  void SetUp() override { ResetSilentForTests(); }
  void TearDown() override {
    ResetSilentForTests();
    RunCleanup(session.Handle());
  }

  // Start-up on the fixture package whose Dll_.ini row reads as description, as the first of
  // its session (clean-up of the one before has run); its calls.
  Calls Startup(const std::string& description) {
    RunCleanup(session.Handle());
    ServedDescription served(description);
    CountingInstaller counter;
    EXPECT_THAT(RunStartup(session.Handle()), Eq(0u)) << description;
    return counter.calls;
  }
  // One immediate action, in the session start-up ran in; its calls.
  Calls Immediate(const char* section, UINT expected = 0) {
    CountingInstaller counter;
    EXPECT_THAT(DispatchAction(session.Handle(), section), Eq(expected)) << section;
    return counter.calls;
  }

  TestSession session{"front.msi"};
  RecordingWindowing windowing;
};

TEST_F(InstallerCalls, ImmediateActionWithALocalModule) {
  Startup("[DLL1]\r\nModule=" + kModule + "\r\nSource=Local\r\n" + kCall);
  session.SetProperty("CALLS_R", "");
  // The action's own work: the in-argument's property, the out-argument's and the Return's.
  EXPECT_THAT(Immediate("DLL1"),
              ContainerEq(Plus(Plus(kImmediate, kShowsPropertyValues),
                               {{"GetProperty SIX", 1}, {"SetProperty CALLS_T", 1}, {"SetProperty CALLS_R", 1}})));
  EXPECT_THAT(session.Property("CALLS_R"), Eq("1"));
  EXPECT_THAT(session.Property("CALLS_T"), Eq("filled"));
  EXPECT_THAT(windowing.boxes, IsEmpty());
}

// A call of literals only shows no property's value: the hidden-property list is not read.
// One value from a property, in or out, and it is, once.
TEST_F(InstallerCalls, ImmediateActionShowingNoPropertyValue) {
  const std::string literals = "Func=Sum2\r\nArg0=in, 3, NUMBER\r\nArg1=in, 4, NUMBER\r\n";
  Startup("[DLL1]\r\nModule=" + kModule + "\r\nSource=Local\r\n" + literals + "[DLL2]\r\nModule=" + kModule +
          "\r\nSource=Local\r\n" + literals + "Return=[CALLS_SUM], NUMBER\r\n");
  EXPECT_THAT(Immediate("DLL1"), ContainerEq(kImmediate));
  EXPECT_THAT(Immediate("DLL2"),
              ContainerEq(Plus(Plus(kImmediate, kShowsPropertyValues), {{"SetProperty CALLS_SUM", 1}})));
  EXPECT_THAT(session.Property("CALLS_SUM"), Eq("7"));
}

// FailWhen is one question to the installer, after the write-back; FailMessage, only when the
// action fails, is one formatting and one message, in a record of its own, with the log's lines
// sent ahead of it (in a full user interface the message is a box that waits for the user).
TEST_F(InstallerCalls, ImmediateActionWithFailWhenAndFailMessage) {
  const std::string sum = "[DLL1]\r\nModule=" + kModule +
                          "\r\nSource=Local\r\nFunc=Sum2\r\nArg0=in, 3, NUMBER\r\nReturn=[CALLS_SUM], NUMBER\r\n"
                          "FailMessage=The sum is [CALLS_SUM].\r\n";
  Startup(sum + "Arg1=in, 4, NUMBER\r\nFailWhen=CALLS_SUM > 9\r\n" + ReplacedSection(sum, "DLL2") +
          "Arg1=in, 7, NUMBER\r\nFailWhen=CALLS_SUM > 9\r\n");
  const Calls written = Plus(kShowsPropertyValues, {{"SetProperty CALLS_SUM", 1}, {"EvaluateCondition", 1}});
  EXPECT_THAT(Immediate("DLL1"), ContainerEq(Plus(kImmediate, written)));
  EXPECT_THAT(Immediate("DLL2", ERROR_INSTALL_FAILURE),
              ContainerEq(Plus(Plus(kImmediate, written), {{"CreateRecord", 1},
                                                           // the template and the text; the log's lines
                                                           {"RecordSetString 0", 2 + 1},
                                                           {"FormatRecord", 1},
                                                           {"ProcessMessage ERROR", 1},
                                                           {"CloseHandle", 1},
                                                           {"ProcessMessage INFO", 1},
                                                           {"RecordSetString 1", 1}})));
  EXPECT_THAT(session.Property("CALLS_SUM"), Eq("10"));
  EXPECT_THAT(windowing.boxes, IsEmpty());
}

// DLL3 is the target of in-script rows of the package: run as an immediate action, it asks its
// run mode, as does any action where start-up's description is not in the session.
TEST_F(InstallerCalls, ImmediateActionAsksTheRunModeWhereItCanDiffer) {
  const std::string sections = "[DLL1]\r\nModule=" + kModule + "\r\nSource=Local\r\n" + kCall +
                               "[DLL3]\r\nModule=" + kModule + "\r\nSource=Local\r\n" + kCall;
  const Calls ownWork = {{"GetProperty SIX", 1}, {"SetProperty CALLS_T", 1}, {"SetProperty CALLS_R", 1}};
  Startup(sections);
  EXPECT_THAT(Immediate("DLL3"),
              ContainerEq(Plus(Plus(Plus(kImmediate, kShowsPropertyValues), kRunModeAsked), ownWork)));
  EXPECT_THAT(Immediate("DLL1"), ContainerEq(Plus(Plus(kImmediate, kShowsPropertyValues), ownWork)));
  // Without start-up's description the action reads the staged file (the product code names
  // it), and cannot tell.
  const std::string kept = session.Property("ZelkSessionDescription");
  session.SetProperty("ZelkSessionDescription", "");
  EXPECT_THAT(Immediate("DLL1"), ContainerEq(Plus(Plus(Plus(kImmediate, kShowsPropertyValues), kRunModeAsked),
                                                  Plus(ownWork, {{"GetProperty ProductCode", 1}}))));
  session.SetProperty("ZelkSessionDescription", kept.c_str());
}

TEST_F(InstallerCalls, ImmediateActionWithABinaryModule) {
  Startup("[DLL1]\r\nSource=Binary, FrontModule\r\n" + kCall);
  // The copy of the Binary row, which no one else may have made: the database, one query
  // with its parameter record, the stream in pieces of 10240 bytes (the module has 78 KB at
  // most), and the handles closed.
  EXPECT_THAT(Immediate("DLL1"),
              ContainerEq(Plus(Plus(kImmediate, kShowsPropertyValues), {{"GetProperty SIX", 1},
                                                                        {"SetProperty CALLS_T", 1},
                                                                        {"SetProperty CALLS_R", 1},
                                                                        {"GetActiveDatabase", 1},
                                                                        {"OpenView Binary", 1},
                                                                        {"CreateRecord", 1},
                                                                        {"RecordSetString 1", 1},
                                                                        {"ViewExecute", 1},
                                                                        {"ViewFetch", 1},
                                                                        {"RecordReadStream", kBinaryStreamReads},
                                                                        {"CloseHandle", 4}})));
  EXPECT_THAT(session.Property("CALLS_R"), Eq("1"));
  EXPECT_THAT(windowing.boxes, IsEmpty());
}

TEST_F(InstallerCalls, ActionOfTheInstallationScript) {
  // DLL3 is the target of in-script rows of the package: start-up hands it its record.
  Startup(
      "[DLL3]\r\nModule=calls_copy.dll\r\nSource=Binary, FrontModule\r\nFunc=Sum2\r\nReturn=[CALLS_R], NUMBER\r\n"
      "Arg0=in, 3, NUMBER\r\nArg1=in, [CustomActionData], NUMBER\r\n");
  const std::string record = session.Property("DeferredThree");
  // Start-up's description in the session (Windows hands an in-script action none; Wine does,
  // and it shows that in-script rows target DLL3), the mode until one answers (a deferred
  // action: SCHEDULED; a rollback one: ROLLBACK after SCHEDULED), the record in
  // CustomActionData, the hidden-property list (the Return's value is shown), the log in two
  // messages; the record's own CustomActionData reference is answered in the process, and
  // nothing is written back.
  const Calls common = {{"GetProperty ZelkSessionDescription", 1},
                        {"GetProperty MsiHiddenProperties", 1},
                        {"GetProperty CustomActionData", 1},
                        {"CreateRecord", 1},
                        {"RecordSetString 0", 2},
                        {"RecordSetString 1", 2},
                        {"ProcessMessage INFO", 2},
                        {"CloseHandle", 1}};
  const struct {
    const char* kind;
    bool scheduled, rollback;
    Calls modes;
  } kinds[] = {{"deferred", true, false, {{"GetMode SCHEDULED", 1}}},
               {"rollback", false, true, {{"GetMode SCHEDULED", 1}, {"GetMode ROLLBACK", 1}}}};
  for (const auto& kind : kinds) {
    ForwardingInstaller script;
    script.scheduled = kind.scheduled;
    script.rollback = kind.rollback;
    script.noDatabase = true;
    session.SetProperty("CustomActionData", record.c_str());
    Calls calls;
    {
      CountingInstaller counter;
      EXPECT_THAT(DispatchAction(session.Handle(), "DLL3"), Eq(0u)) << kind.kind;
      calls = counter.calls;
    }
    session.SetProperty("CustomActionData", "");
    EXPECT_THAT(calls, ContainerEq(Plus(common, kind.modes))) << kind.kind;
  }
  EXPECT_THAT(windowing.boxes, IsEmpty());
}

// Start-up asks the same for one immediate section as for two; what an in-script section
// adds is its copy ahead of time for each row that targets it (read in pieces of the module's
// size, which differs by width) and the hand-over record of each. Neither start-up nor
// clean-up asks the run mode or the hidden-property list: nothing they do depends on the mode,
// and their logs show no property's value (a log that did would ask, as an action's does).
TEST_F(InstallerCalls, StartupAndCleanup) {
  const std::string local = "[DLL1]\r\nModule=" + kModule + "\r\nSource=Local\r\n" + kCall;
  // Whether start-up has run in the session already (it then only refreshes records); the
  // product code that names the staged file; the package's own rows (the description's
  // Binary row and the rows it names, the CustomAction rows that target the module) through
  // one query each, on one database handle for all of start-up; the description kept in the
  // session; the log in one message.
  const Calls immediateOnly = {{"GetProperty ZelkSessionDescription", 1},
                               {"GetProperty ProductCode", 1},
                               {"GetActiveDatabase", 1},
                               {"OpenView Binary", 4},
                               {"OpenView CustomAction", 1},
                               {"CreateRecord", 5},
                               {"RecordSetString 0", 1},
                               {"RecordSetString 1", 5},
                               {"ViewExecute", 5},
                               {"ViewFetch", 9},
                               {"RecordGetInteger 2", 4},
                               {"RecordGetString 3", 3},
                               {"RecordReadStream", 8},
                               {"SetProperty ZelkSessionDescription", 1},
                               {"ProcessMessage INFO", 1},
                               {"CloseHandle", 19}};
  EXPECT_THAT(Startup(local), ContainerEq(immediateOnly));
  EXPECT_THAT(Startup(local + "[DLL2]\r\nModule=" + kModule + "\r\nSource=Local\r\n" + kCall),
              ContainerEq(immediateOnly));
  EXPECT_THAT(Startup(local + "[DLL3]\r\nModule=calls_copy.dll\r\nSource=Binary, FrontModule\r\nFunc=Sum2\r\n"),
              ContainerEq(Plus(immediateOnly, {{"OpenView Binary", 2},
                                               {"OpenView CustomAction", 3},
                                               {"OpenView Property", 2},
                                               {"CreateRecord", 7},
                                               {"RecordSetString 1", 7},
                                               {"ViewExecute", 7},
                                               {"ViewFetch", 9},
                                               {"RecordGetInteger 2", 2},
                                               {"RecordGetString 1", 2},
                                               {"RecordReadStream", 2 * kBinaryStreamReads},
                                               {"GetProperty DeferredThree", 1},
                                               {"GetProperty DeferredThreeAgain", 1},
                                               {"SetProperty DeferredThree", 1},
                                               {"SetProperty DeferredThreeAgain", 1},
                                               // The records, for a start-up later in the session.
                                               {"SetProperty ZelkStartupState", 1},
                                               {"CloseHandle", 18}})));
  CountingInstaller counter;
  EXPECT_THAT(RunCleanup(session.Handle()), Eq(0u));
  // Clean-up: start-up's description (which names the copies to delete), marked as cleaned
  // up for any action after it; the records kept for a later start-up, emptied; the product
  // code that names the staged file; its log in one message.
  EXPECT_THAT(counter.calls, ContainerEq(Calls{{"GetProperty ZelkSessionDescription", 1},
                                               {"SetProperty ZelkSessionDescription", 1},
                                               {"SetProperty ZelkStartupState", 1},
                                               {"GetProperty ProductCode", 1},
                                               {"CreateRecord", 1},
                                               {"RecordSetString 0", 1},
                                               {"RecordSetString 1", 1},
                                               {"ProcessMessage INFO", 1},
                                               {"CloseHandle", 1}}));
}

// A start-up sequenced once more in the session reads what the first one kept and each
// in-script action's property, and sets only the records that change: none here, as nothing
// has set the properties since. It reads nothing of the package and writes no file.
TEST_F(InstallerCalls, StartupOnceMore) {
  const std::string inScript = "[DLL3]\r\nModule=calls_copy.dll\r\nSource=Binary, FrontModule\r\nFunc=Sum2\r\n";
  Startup(inScript);
  CountingInstaller counter;
  EXPECT_THAT(RunStartup(session.Handle()), Eq(0u));
  EXPECT_THAT(counter.calls, ContainerEq(Calls{{"GetProperty ZelkSessionDescription", 1},
                                               {"GetProperty ZelkStartupState", 1},
                                               {"GetProperty DeferredThree", 1},
                                               {"GetProperty DeferredThreeAgain", 1},
                                               {"SetProperty ZelkStartupState", 1},
                                               {"CreateRecord", 1},
                                               {"RecordSetString 0", 1},
                                               {"RecordSetString 1", 1},
                                               {"ProcessMessage INFO", 1},
                                               {"CloseHandle", 1}}));
}

// What start-up asks for the value that the package gives each in-script action's property,
// on a package that gives one by a Property row (DEFROW), by set-property actions before
// start-up, the last of which that runs decides (DEFSET), and by one that no row schedules
// (DEFUNSCHEDULED).
TEST_F(InstallerCalls, TheValueThePackageGivesAnInScriptActionsProperty) {
  TestSession values{"front-values.msi"};
  OwnedMsiHandle database(MsiGetActiveDatabase(values.Handle()));
  PackageValues given(values.Handle(), database.Get(), 0);
  // One query with its parameter record: open, record, its string, execute, the fetches, and
  // the handles closed (view, parameters, each row fetched).
  auto query = [](const char* table, int rows, int fetches) {
    return Calls{{std::string("OpenView ") + table, 1},
                 {"CreateRecord", 1},
                 {"RecordSetString 1", 1},
                 {"ViewExecute", 1},
                 {"ViewFetch", fetches},
                 {"CloseHandle", 2 + rows}};
  };
  // The Property row and its value; the set-property actions that target the property, none.
  const Calls row = Plus(Plus(query("Property", 1, 1), {{"RecordGetString 1", 1}}), query("CustomAction", 0, 1));
  // No Property row; each set-property action that targets it: its type, name and text, and its
  // row of InstallExecuteSequence.
  auto setters = [&](int actions, int scheduled) {
    Calls calls = Plus(query("Property", 0, 1), query("CustomAction", actions, actions + 1));
    calls =
        Plus(calls, {{"RecordGetInteger 2", actions}, {"RecordGetString 1", actions}, {"RecordGetString 3", actions}});
    for (int n = 0; n < actions; ++n) calls = Plus(calls, query("InstallExecuteSequence", n < scheduled, 1));
    return Plus(calls, {{"RecordGetInteger 1", scheduled}, {"RecordGetString 2", scheduled}});
  };
  // Where start-up stands, once: the CustomAction rows that run ZelkStartup, the row of each
  // in InstallExecuteSequence and its condition.
  const Calls startup =
      Plus(Plus(query("CustomAction", 1, 2), query("InstallExecuteSequence", 1, 1)), {{"RecordGetInteger 2", 1},
                                                                                      {"RecordGetString 1", 1},
                                                                                      {"RecordGetString 4", 1},
                                                                                      {"RecordGetInteger 1", 1},
                                                                                      {"RecordGetString 2", 1},
                                                                                      {"EvaluateCondition", 1}});
  // The conditions of the set-property actions before start-up, the last first, until one
  // holds; its text formatted in a record of its own.
  const Calls formatted = {
      {"EvaluateCondition", 2}, {"CreateRecord", 1}, {"RecordSetString 0", 1}, {"FormatRecord", 1}, {"CloseHandle", 1}};
  const struct {
    const char* property;
    Calls calls;
    DataOrigin origin;
    const char* value;
  } cases[] = {
      {"DEFROW", row, DataOrigin::kPropertyRow, "the row's value"},
      {"DEFUNSCHEDULED", setters(1, 0), DataOrigin::kNone, ""},
      {"DEFSET", Plus(Plus(setters(3, 3), startup), formatted), DataOrigin::kSetPropertyAction, "set and formatted"},
      {"DEFSET", Plus(setters(3, 3), formatted), DataOrigin::kSetPropertyAction, "set and formatted"},
  };
  for (const auto& c : cases) {
    CountingInstaller counter;
    const PackageValue value = given.Of(c.property);
    EXPECT_THAT(counter.calls, ContainerEq(c.calls)) << c.property;
    EXPECT_THAT(value.origin, Eq(c.origin)) << c.property;
    EXPECT_THAT(value.value, Eq(c.value)) << c.property;
  }
}

}  // namespace
