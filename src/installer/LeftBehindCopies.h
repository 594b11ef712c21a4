#pragma once

// Temporary copies of modules that could not be deleted when their action ended: a module
// that stays loaded after a failed call keeps its file in use for as long as the process
// lives. Their names go into a list file in the temporary folder, one a line; clean-up and
// the next start-up delete whatever of them has become free and keep the rest listed.

// The list file's name in the temporary folder.
constexpr const char* kLeftBehindListName = "DLL_LeftBehind.txt";

// Lists the copy at path. Only a file directly inside the temporary folder is listed;
// answers false (and lists nothing) for any other path or when the list cannot be written.
bool RememberLeftBehindCopy(const char* path);
// Deletes every listed copy that can be deleted now and drops it from the list, and the
// list once it is empty. Listed names that are not plain file names are dropped unused.
void DeleteLeftBehindCopies();
