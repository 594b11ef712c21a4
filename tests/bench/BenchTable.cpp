#include "BenchTable.h"

#include <cstdio>

void PrintRow(const BenchRow& row) {
  double ratio = row.ratio > 0 ? row.ratio : row.reference > 0 ? row.ours / row.reference : 0;
  std::printf("row|%s|%d|%.1f|%.1f|%.2f|%s|%s\n", row.measurement.c_str(), row.sections, row.ours, row.reference, ratio,
              row.unit.c_str(), row.note.c_str());
  std::fflush(stdout);
}
