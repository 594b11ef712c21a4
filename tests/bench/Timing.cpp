/*
 * Times callables on the performance counter and reduces the runs to medians. A run is a do-while
 * loop, so it makes at least one call even when runSeconds is zero. plan.runs must be at least 1,
 * since the median is read from a vector with one entry per run.
 */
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
    // The loop is bounded by the whole time, preparation included, but only the seconds work
    // returns are averaged: with 1 ms timed and 9 ms around it, 0.1 s gives about ten calls.
    do {
      timed += work();
      ++calls;
    } while (Now() - start < plan.runSeconds);
    perCall.push_back(timed / calls);
  }
  std::sort(perCall.begin(), perCall.end());
  // An even count yields the upper middle value: index 2 of 4.
  return perCall[perCall.size() / 2];
}

namespace {

double SecondsPerCallForAWhile(const std::function<void()>& work, double seconds) {
  int calls = 0;
  const double start = Now();
  double elapsed = 0;
  do {
    work();
    ++calls;
    elapsed = Now() - start;
  } while (elapsed < seconds);
  return elapsed / calls;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

PairTiming MedianSecondsPerCallInTurns(const std::function<void()>& a, const std::function<void()>& b,
                                       const TimingPlan& plan) {
  a();
  b();
  std::vector<double> as, bs, ratios;
  for (int run = 0; run < plan.runs; ++run) {
    as.push_back(SecondsPerCallForAWhile(a, plan.runSeconds));
    bs.push_back(SecondsPerCallForAWhile(b, plan.runSeconds));
    // Dividing within one turn means the median ratio may differ from the ratio of the medians.
    ratios.push_back(as.back() / bs.back());
  }
  return PairTiming{Median(as), Median(bs), Median(ratios)};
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
