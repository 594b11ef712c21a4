#pragma once

// Under Wine's installer every action of a package loads the module from one file (the
// installer's copy of the Binary row) and frees it afterwards: each action paid the load, the
// relocation and the runtime's start-up. Once a second export of the installation finds itself
// loaded from the file of an earlier one, the module keeps a reference on itself, so that the
// later actions find it loaded; ZelkCleanup gives the reference back, and the installer's own
// release after clean-up then unloads it. An installer that copies the module anew for each
// action never meets the same file twice, and the module is never held there: a held copy
// would keep the installer from deleting it.
//
// When clean-up never runs (a failed installation without it), the reference lasts as long as
// the installer's action process, which ends with the installation.

// Start-up and every immediate action: notes the module's file for the process, and takes the
// reference once the file was noted before.
void HoldModuleForLaterActions();
// ZelkCleanup: gives the reference back, if one was taken, and forgets the file.
void ReleaseModuleHold();
