#include "Timing.h"

#include <windows.h>

#include <algorithm>
#include <vector>

double Now() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / frequency;
}

double MedianSecondsOfTimedPart(const std::function<double()>& work, const TimingPlan& plan) {
  work();  // once untimed: first-touch costs (file caches, loader) are no part of a call
  std::vector<double> perCall;
  for (int run = 0; run < plan.runs; ++run) {
    double timed = 0;
    int calls = 0;
    const double start = Now();
    do {
      timed += work();
      ++calls;
    } while (Now() - start < plan.runSeconds);
    perCall.push_back(timed / calls);
  }
  std::sort(perCall.begin(), perCall.end());
  return perCall[perCall.size() / 2];
}

double MedianSecondsPerCall(const std::function<void()>& work, const TimingPlan& plan) {
  return MedianSecondsOfTimedPart(
      [&] {
        const double start = Now();
        work();
        return Now() - start;
      },
      plan);
}
