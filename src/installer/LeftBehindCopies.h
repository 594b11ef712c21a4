#pragma once
#include "base/FileSystemApi.h"

// Temporary copies of modules that could not be deleted when their action ended: a module
// that stays loaded after a failed call keeps its file in use for as long as the process
// lives. They go into a list file in the temporary folder, one a line, each with the
// identity the copy had when it was listed; clean-up and the next start-up delete whatever
// of them has become free and keep the rest listed. Others can write the list and the
// folder: a listed name whose file is no longer the one listed is dropped, not deleted.

// The list file's name in the temporary folder.
constexpr const char* kLeftBehindListName = "DLL_LeftBehind.txt";

// Lists the copy at path with identity, the one the copy had when it was made. Only a file
// directly inside the temporary folder is listed; answers false (and lists nothing) for any
// other path or when the list cannot be written. A name listed already takes the new
// identity: the file listed before under it is gone.
bool RememberLeftBehindCopy(const char* path, const FileIdentity& identity);
// The same with the identity of the file that stands at path now; false when it has none.
bool RememberLeftBehindCopy(const char* path);
// Drops the copy at path from the list (the list once it is empty): its file will be deleted
// by whoever made it. False when the list cannot be written.
bool ForgetLeftBehindCopy(const char* path);
// Deletes every listed copy that is free now and still the file that was listed, and drops
// it from the list, and the list once it is empty. Lines that are not a plain file name with
// an identity, and names under which another file stands now, are dropped unused.
void DeleteLeftBehindCopies();
