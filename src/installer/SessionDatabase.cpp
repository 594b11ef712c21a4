#include "installer/SessionDatabase.h"

namespace {

// The innermost scope; steps run on the thread of their export.
SessionDatabaseScope* g_scope = nullptr;

}  // namespace

SessionDatabaseScope::SessionDatabaseScope(MSIHANDLE session)
    : session_(session), database_(Installer().GetActiveDatabase(session)), previous_(g_scope) {
  g_scope = this;
}

SessionDatabaseScope::~SessionDatabaseScope() { g_scope = previous_; }

SessionDatabase::SessionDatabase(MSIHANDLE session) {
  if (g_scope && g_scope->session_ == session && g_scope->database_.Get()) {
    borrowed_ = g_scope->database_.Get();
    return;
  }
  *owned_.Receive() = Installer().GetActiveDatabase(session);
}
