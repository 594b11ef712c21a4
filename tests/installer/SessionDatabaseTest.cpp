// One database handle for a run of steps, on a real session of the installer fixture package.
#include <gmock/gmock.h>

#include <algorithm>
#include <string>

#include "installer/InstallerProbe.h"
#include "installer/InstallerTestSupport.h"
#include "installer/SessionDatabase.h"
#include "support/TestSession.h"

namespace {

using testing::Eq;
using testing::IsEmpty;
using testing::Ne;

long Opened(const InstallerProbe& installer) {
  return std::count(installer.calls.begin(), installer.calls.end(), std::string("GetActiveDatabase"));
}

TEST(SessionDatabase, WithoutAScopeEachOpensAndClosesItsOwn) {
  TestSession session{kInstallerPackage};
  InstallerProbe installer;
  {
    SessionDatabase first(session.Handle());
    SessionDatabase second(session.Handle());
    EXPECT_THAT(first.Get(), Ne(0u));
    EXPECT_THAT(second.Get(), Ne(first.Get()));
    EXPECT_THAT(installer.openHandles.size(), Eq(2u));
  }
  EXPECT_THAT(Opened(installer), Eq(2));
  EXPECT_THAT(installer.openHandles, IsEmpty());
}

TEST(SessionDatabase, InAScopeEveryStepBorrowsItsHandleUntilItEnds) {
  TestSession session{kInstallerPackage};
  InstallerProbe installer;
  {
    SessionDatabaseScope scope(session.Handle());
    MSIHANDLE borrowed = 0;
    {
      SessionDatabase first(session.Handle());
      borrowed = first.Get();
      EXPECT_THAT(borrowed, Ne(0u));
    }
    // The first step's end closed nothing: the next one gets the same handle, still open.
    SessionDatabase second(session.Handle());
    EXPECT_THAT(second.Get(), Eq(borrowed));
    EXPECT_THAT(installer.openHandles.count(borrowed), Eq(1u));
    // A step of another session opens its own.
    TestSession other{kInstallerPackage};
    SessionDatabase foreign(other.Handle());
    EXPECT_THAT(foreign.Get(), Ne(borrowed));
    EXPECT_THAT(Opened(installer), Eq(2));
  }
  EXPECT_THAT(installer.openHandles, IsEmpty());
  // After the scope, a step opens its own again.
  SessionDatabase after(session.Handle());
  EXPECT_THAT(Opened(installer), Eq(3));
}

// An inner scope lends its own handle while it lives; then the outer one lends again.
TEST(SessionDatabase, AnInnerScopeGivesWayToTheOuterOneWhenItEnds) {
  TestSession session{kInstallerPackage};
  InstallerProbe installer;
  SessionDatabaseScope outer(session.Handle());
  MSIHANDLE outerHandle = SessionDatabase(session.Handle()).Get();
  {
    SessionDatabaseScope inner(session.Handle());
    EXPECT_THAT(SessionDatabase(session.Handle()).Get(), Ne(outerHandle));
  }
  EXPECT_THAT(SessionDatabase(session.Handle()).Get(), Eq(outerHandle));
  EXPECT_THAT(Opened(installer), Eq(2));
}

}  // namespace
