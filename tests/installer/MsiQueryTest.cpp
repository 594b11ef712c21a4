// One-row package queries on a real session of the installer fixture package.
#include <gmock/gmock.h>

#include <string>

#include "installer/InstallerProbe.h"
#include "installer/InstallerTestSupport.h"
#include "installer/MsiQuery.h"
#include "support/TestSession.h"

namespace {

using testing::Eq;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Reads field 1 as ANSI text. The buffer starts empty and holds 1023 characters besides the
// closing zero, so a read that delivers nothing gives "" and the caller's comparison reports the
// mismatch.
std::string FirstField(const OwnedMsiHandle& record) {
  char text[1024] = "";
  DWORD size = sizeof text;
  MsiRecordGetStringA(record.Get(), 1, text, &size);
  return text;
}

// The session is declared before the database handle, because members are destroyed in reverse
// order: the handle taken from the session closes while the session still exists.
class MsiQueryTest : public testing::Test {
 protected:
  TestSession session{kInstallerPackage};
  OwnedMsiHandle database{MsiGetActiveDatabase(session.Handle())};
};

TEST_F(MsiQueryTest, FindsRowsWhoseNamesHoldQuotesDashesAndSqlWords) {
  // Each name is a real row of the fixture. Pasted into quoted SQL text, "Quote'Row" would end the
  // literal after Quote; here it has to match whole, as a value.
  for (const char* name : {"BigRow", "Quote'Row", "x' OR 'a'='a", "Dash--Row"}) {
    CMsiQuery query;
    OwnedMsiHandle record;
    ASSERT_THAT(query.QueryRow(database.Get(), record, kQueryBinaryRow, name), Eq(0u)) << name;
    EXPECT_THAT(FirstField(record), Eq(name));
  }
}

// Items that would change the query if they were pasted into its text only ever compare
// as values: none of them finds a row, and the table is unchanged afterwards.
TEST_F(MsiQueryTest, ItemsNeverActAsPartOfTheQuery) {
  const char* items[] = {"Quote'Row' OR '1'='1",
                         "' OR ''='",
                         "x' OR 'a'='a' OR 'b'='b",
                         "BigRow' --",
                         "BigRow'--",
                         "BigRow' OR `Name`<>'",
                         "'; DELETE FROM `Binary` WHERE `Name`<>'",
                         "Binary",
                         "SELECT * FROM `Binary`",
                         "*",
                         "?",
                         "%s%s%s%n",
                         "",
                         "bigrow"};
  for (const char* item : items) {
    CMsiQuery query;
    OwnedMsiHandle record;
    EXPECT_THAT(query.QueryRow(database.Get(), record, kQueryBinaryRow, item), Eq(ERROR_NO_MORE_ITEMS)) << item;
    EXPECT_THAT(record.Get(), Eq(0u)) << item;
    EXPECT_THAT(std::string(query.QueryText()), Eq(kQueryBinaryRow));
  }
  CMsiQuery query;
  OwnedMsiHandle record;
  EXPECT_THAT(query.QueryRow(database.Get(), record, kQueryBinaryRow, "BigRow"), Eq(0u));
}

TEST_F(MsiQueryTest, EachQueryOfTheModuleAnswersItsField) {
  struct QueryCase {
    const char* query;
    const char* item;
    const char* field;
  };
  const QueryCase cases[] = {
      {kQueryFileComponent, "ModuleFile", "ModuleComponent"},
      {kQueryFileComponent, "PluginFile", "PluginComponent"},
      {kQueryComponentDirectory, "ModuleComponent", "INSTALLDIR"},
      {kQueryComponentDirectory, "PluginComponent", "PLUGINDIR"},
      {kQueryComponentId, "ModuleComponent", "{3F1D8A52-7C64-4E0B-9A2E-5B7C9D1E0302}"},
  };
  CMsiQuery query;  // one holder for all: each query replaces the one before
  for (const QueryCase& c : cases) {
    OwnedMsiHandle record;
    ASSERT_THAT(query.QueryRow(database.Get(), record, c.query, c.item), Eq(0u)) << c.item;
    EXPECT_THAT(FirstField(record), Eq(c.field));
    EXPECT_THAT(std::string(query.QueryText()), Eq(c.query));
    // Checks the separation from the other side: the text equals the constant and does not contain
    // the item anywhere.
    EXPECT_THAT(std::string(query.QueryText()), Not(HasSubstr(c.item)));
  }
}

TEST_F(MsiQueryTest, NoDatabaseAnswersInvalidHandle) {
  CMsiQuery query;
  OwnedMsiHandle record;
  // A zero database is answered with an error code by both entry points, and neither the record
  // nor the view is left holding a handle.
  EXPECT_THAT(query.QueryRow(0, record, kQueryBinaryRow, "BigRow"), Eq(ERROR_INVALID_HANDLE));
  EXPECT_THAT(record.Get(), Eq(0u));
  EXPECT_THAT(query.QueryView(0, kQueryFileComponent, "ModuleFile"), Eq(ERROR_INVALID_HANDLE));
  EXPECT_THAT(query.View(), Eq(0u));
}

TEST_F(MsiQueryTest, QueryOnAMissingTableAnswersTheInstallersError) {
  CMsiQuery query;
  OwnedMsiHandle record;
  UINT answer = query.QueryRow(database.Get(), record, "SELECT * FROM `NoSuchTable` WHERE `Name`= ?", "x");
  // The answer must be neither success nor "no more items", so that a caller can tell a missing
  // table from a missing row.
  EXPECT_THAT(answer, Not(Eq(0u)));
  EXPECT_THAT(answer, Not(Eq(ERROR_NO_MORE_ITEMS)));
  EXPECT_THAT(record.Get(), Eq(0u));
  EXPECT_THAT(query.View(), Eq(0u));
}

TEST_F(MsiQueryTest, ViewHandsOutEveryRowThenNoMore) {
  CMsiQuery query;
  // QueryView leaves the view executed but fetches nothing: the caller takes the rows itself, and
  // the first fetch below already gives the first row.
  ASSERT_THAT(query.QueryView(database.Get(), kQueryFileComponent, "PluginFile"), Eq(0u));
  MSIHANDLE row = 0;
  ASSERT_THAT(MsiViewFetch(query.View(), &row), Eq(0u));
  // Takes over the raw handle from the fetch, so the row is closed even if a later check fails.
  OwnedMsiHandle first(row);
  EXPECT_THAT(FirstField(first), Eq("PluginComponent"));
  row = 0;
  // PluginFile matches a single row, so the second fetch is already past the end.
  EXPECT_THAT(MsiViewFetch(query.View(), &row), Eq(ERROR_NO_MORE_ITEMS));
}

TEST_F(MsiQueryTest, ItemTravelsInAOneFieldParameterRecord) {
  InstallerProbe installer;
  CMsiQuery query;
  OwnedMsiHandle record;
  ASSERT_THAT(query.QueryRow(database.Get(), record, kQueryBinaryRow, "Quote'Row"), Eq(0u));
  EXPECT_TRUE(installer.executedWithParameters);
  // The count 1 is the record's number of fields, one for the single placeholder; the OpenView
  // entry shows that the text reached the installer unchanged.
  EXPECT_THAT(installer.calls, testing::Contains("CreateRecord 1"));
  EXPECT_THAT(installer.calls, testing::Contains(std::string("OpenView ") + kQueryBinaryRow));
}

// Views close when the next query starts and with their holder; parameter records at once.
TEST_F(MsiQueryTest, EveryHandleIsClosed) {
  InstallerProbe installer;
  {
    CMsiQuery query;
    OwnedMsiHandle record;
    ASSERT_THAT(query.QueryRow(database.Get(), record, kQueryFileComponent, "ModuleFile"), Eq(0u));
    ASSERT_THAT(installer.openHandles.size(), Eq(2u));  // the view and the row
    record.Reset();
    ASSERT_THAT(query.QueryRow(database.Get(), record, kQueryBinaryRow, "NoSuchRow"), Eq(ERROR_NO_MORE_ITEMS));
    EXPECT_THAT(installer.openHandles.size(), Eq(1u));  // only the second view
    ASSERT_THAT(query.QueryView(database.Get(), kQueryFileComponent, "ModuleFile"), Eq(0u));
    EXPECT_THAT(installer.openHandles.size(), Eq(1u));  // only the third view
    EXPECT_THAT(installer.openHandles.count(query.View()), Eq(1u));
  }
  EXPECT_THAT(installer.openHandles, IsEmpty());
}

}  // namespace
