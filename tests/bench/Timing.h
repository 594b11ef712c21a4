#pragma once
#include <functional>

// Seconds on the performance counter.
double Now();

// The median of several runs of the time one call of work takes, in seconds. work returns
// the seconds of its own timed part, so that preparation around it (writing a file, cleaning
// up after a start-up) stays out of the figure. Each run repeats the call until it has spent
// runSeconds; calls that take longer than that make one run each.
struct TimingPlan {
  int runs = 5;
  double runSeconds = 0.1;
};
double MedianSecondsOfTimedPart(const std::function<double()>& work, const TimingPlan& plan);

// Two kinds of work timed in turns, run by run, so that a change of machine load between them
// moves both figures alike: the medians of each and the median of the per-run ratio a / b.
struct PairTiming {
  double a;
  double b;
  double ratio;
};
PairTiming MedianSecondsPerCallInTurns(const std::function<void()>& a, const std::function<void()>& b,
                                       const TimingPlan& plan);

// The same for work that is timed whole.
double MedianSecondsPerCall(const std::function<void()>& work, const TimingPlan& plan);
