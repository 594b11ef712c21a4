#include "invoke/FaultGuard.h"

#include "invoke/GuardedCall.h"

namespace {

struct GuardedSteps {
  void (*steps)(void*);
  void* context;
};

// Called through the structured exception frame of GuardedCall. A C++ exception must not
// unwind into that frame (it has no unwind information), so it ends here.
ArgWord __stdcall RunSteps(ArgWord packed) {
  GuardedSteps* guarded = reinterpret_cast<GuardedSteps*>(packed);
  try {
    guarded->steps(guarded->context);
    return 1;
  } catch (...) {
    return 0;
  }
}

}  // namespace

bool RunFaultGuarded(void (*steps)(void* context), void* context) {
  GuardedSteps guarded{steps, context};
  const ArgWord words[] = {reinterpret_cast<ArgWord>(&guarded)};
  GuardedCallResult outcome{};
  GuardedCall(reinterpret_cast<void*>(&RunSteps), words, 1, 0, &outcome);
  return !outcome.faulted && outcome.balanced && outcome.result == 1;
}
