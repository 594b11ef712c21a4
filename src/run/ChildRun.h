#pragma once
#include <string>
#include <vector>

#include "run/RunOptions.h"

// Runs the action in a child process of this program, which is started with the same words
// and --child-ledger in front of them, and watches it. However the child ends, the files its
// ledger still lists are removed once it has ended. A child that ended before its answer (the
// called function ended the process, or overflowed its stack where Wine's x64 build ends the
// process before any handler runs) did not bring its action back: like the installer, which
// fails such an action, zelk-run then answers 1603 and says so. Answers kRunNotStarted when
// no child can be started.
int RunInChildProcess(const RunOptions& options, const std::vector<std::string>& words);

// The child's part: runs the action as RunOneAction does, telling the parent through the
// pipe of options.childLedger of each file made and removed, and of its answer at the end.
int RunAsChild(const RunOptions& options);
