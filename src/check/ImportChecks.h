#pragma once
#include <string>

#include "CheckContext.h"
#include "ModuleFiles.h"

// The DLLs that a called module imports, each looked for where the target's loader finds it:
// among the system DLLs of the package's width, or (for a module loaded from a folder of the
// target: Installed or Local) among the files the package installs. A Binary row's module is
// loaded from a temporary copy, whose folder holds nothing else: only system DLLs count for it.
// originKey: the entry that names where the module comes from.
void CheckImports(CheckContext& c, const ModuleFiles& files, const CallSection& call, const ModuleFiles::Module& module,
                  const std::string& origin, const char* originKey);
