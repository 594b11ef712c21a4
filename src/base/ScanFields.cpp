#include "base/ScanFields.h"

namespace {

bool IsScanSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

bool FieldScanner::ListField(const char*& start, std::size_t& length) {
  start = position_;
  while (*position_ && *position_ != ',' && *position_ != '\'') ++position_;
  length = static_cast<std::size_t>(position_ - start);
  return length > 0;
}

bool FieldScanner::CommaAndSpace() {
  if (*position_ != ',') return false;
  ++position_;
  while (IsScanSpace(*position_)) ++position_;
  return true;
}

void FieldScanner::WordField(const char*& start, std::size_t& length) {
  while (IsScanSpace(*position_)) ++position_;
  start = position_;
  while (*position_ && !IsScanSpace(*position_)) ++position_;
  length = static_cast<std::size_t>(position_ - start);
}

void FieldScanner::RestField(const char*& start, std::size_t& length) {
  while (IsScanSpace(*position_)) ++position_;
  start = position_;
  while (*position_) ++position_;
  const char* end = position_;
  while (end > start && IsScanSpace(end[-1])) --end;
  length = static_cast<std::size_t>(end - start);
}
