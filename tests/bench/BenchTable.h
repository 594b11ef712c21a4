#pragma once
#include <string>
#include <vector>

// One row of the benchmark table: what was measured, on how many sections, our figure, the
// figure it is compared with and ours / theirs (below 1: ours is cheaper).
struct BenchRow {
  std::string measurement;
  int sections;
  double ours;
  double reference;
  std::string unit;  // of ours and reference
  std::string note;  // what reference stands for, or the target
  double ratio = 0;  // measured in turns; 0: ours / reference
};

// Rows as the bench script gathers them: "row|measurement|sections|ours|reference|ratio|unit|note".
void PrintRow(const BenchRow& row);
