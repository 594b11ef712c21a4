#pragma once
#include <windows.h>
#include <msi.h>

#include "stage/StartupState.h"

// A start-up that runs again in a session where start-up ran and clean-up has not: it is
// sequenced after the immediate actions whose values in-script actions take. It stages
// nothing, copies nothing and changes no file; it gives each in-script action of state a
// record anew that carries the value current now, where that differs from the one its
// property holds: the property was set since the last start-up by an action of this
// installation (a set-property action, a Zelk action writing it back), or the set-property
// action that gives it its value formats another text now. Nothing that start-up or an
// action of this installation set is foreign: no value is replaced as one from outside. The
// log says which records it refreshed; state then tells where this start-up ran.
void RefreshInScriptRecords(MSIHANDLE session, StartupState& state);
