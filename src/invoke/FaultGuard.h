#pragma once

// Runs steps(context) so that nothing raised inside it leaves: neither a C++ exception nor
// a structured exception (an access violation, a raised code, ...). Answers true when steps
// ran to its end, false when something ended it early.
//
// A structured exception ends steps like a longjmp: C++ objects of the frames inside steps
// are not destroyed. Keep what must be released (handles, references) outside, in the
// caller's frame, and let steps work in fixed buffers.
bool RunFaultGuarded(void (*steps)(void* context), void* context);

template <class Steps>
bool RunFaultGuarded(Steps& steps) {
  return RunFaultGuarded([](void* context) { (*static_cast<Steps*>(context))(); }, &steps);
}
