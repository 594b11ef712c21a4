#pragma once
#include <windows.h>
#include <msi.h>

#include "base/InstallerApi.h"

// The session's database for one step that queries it. Each handle the installer gives out
// costs a call to open and one to close (from an action server, round trips to the installer's
// process): while a SessionDatabaseScope of the same session lives, every SessionDatabase
// borrows the one handle the scope opened; otherwise each opens and closes its own.
class SessionDatabaseScope {
 public:
  explicit SessionDatabaseScope(MSIHANDLE session);
  ~SessionDatabaseScope();
  SessionDatabaseScope(const SessionDatabaseScope&) = delete;
  SessionDatabaseScope& operator=(const SessionDatabaseScope&) = delete;

 private:
  friend class SessionDatabase;
  MSIHANDLE session_;
  OwnedMsiHandle database_;
  SessionDatabaseScope* previous_;
};

class SessionDatabase {
 public:
  explicit SessionDatabase(MSIHANDLE session);
  SessionDatabase(const SessionDatabase&) = delete;
  SessionDatabase& operator=(const SessionDatabase&) = delete;

  // 0 where the session has no database (an action of the script on Windows).
  MSIHANDLE Get() const { return borrowed_ ? borrowed_ : owned_.Get(); }

 private:
  OwnedMsiHandle owned_;
  MSIHANDLE borrowed_ = 0;
};
