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
// A failing export gives the reference back too: a failure most often ends the installation,
// and Wine's installer deletes its copies of the package's modules before it ends the action
// process, so that a module still loaded then leaves its copy in the temporary folder. When an
// installation fails at another action and clean-up never runs, the reference lasts as long
// as the action process, which ends with the installation, and that copy stays behind: listed
// as a copy left behind while the reference lasts, it goes at the next start-up.

// Start-up and every immediate action that succeeded: notes the module's file for the
// process, and takes the reference once the file was noted before.
void HoldModuleForLaterActions();
// ZelkCleanup and every failed export: gives the reference back, if one was taken, and
// forgets the file.
void ReleaseModuleHold();
