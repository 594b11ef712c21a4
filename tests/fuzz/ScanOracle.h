#pragma once
// The standard formatted input as the oracle of the entry grammars: on entries short enough
// that no field can exceed 259 characters, sscanf with the same pattern must read the same
// fields. Longer entries are only checked for bounded, terminated fields.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/FixedText.h"
#include "fuzz/FuzzCheck.h"

// The entry as a C string: it ends at its first zero byte.
inline std::string EntryText(const std::uint8_t* data, std::size_t size) {
  std::string entry(reinterpret_cast<const char*>(data), size);
  entry.resize(std::strlen(entry.c_str()));
  return entry;
}

inline bool OracleApplies(const std::string& entry) { return entry.size() < kValueSize; }

template <std::size_t N>
void CheckField(const FixedText<N>& field, const std::string& entry) {
  FUZZ_CHECK(std::memchr(field.c_str(), '\0', N) != nullptr);
  FUZZ_CHECK(field.Length() < N);
  // Every field is a piece of the entry.
  FUZZ_CHECK(entry.find(field.c_str()) != std::string::npos);
}

struct ScannedFields {
  char first[kValueSize] = "";
  char second[kValueSize] = "";
  char third[kValueSize] = "";
};
