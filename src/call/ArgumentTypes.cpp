#include "call/ArgumentTypes.h"

#include <cstring>
#include <string>

namespace {

constexpr bool SameName(const char* a, const char* b) {
  for (; *a && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

// A row copied for a new type and left half changed fails the build, not an entry.
constexpr bool RowsAreDistinct() {
  for (std::size_t i = 0; i < kArgumentTypeCount; ++i)
    for (std::size_t j = i + 1; j < kArgumentTypeCount; ++j)
      if (kArgumentTypes[i].code == kArgumentTypes[j].code || SameName(kArgumentTypes[i].name, kArgumentTypes[j].name))
        return false;
  return true;
}
static_assert(RowsAreDistinct(), "two rows of the type table share a code or a name");

}  // namespace

const ArgumentType* FindArgumentType(const char* name) {
  if (!name) return nullptr;
  for (const ArgumentType& type : kArgumentTypes)
    if (std::strcmp(type.name, name) == 0) return &type;
  return nullptr;
}

const ArgumentType* FindArgumentTypeWord(const char* word, ByteUnit& unit) {
  unit = ByteUnit::kBytes;
  if (!word) return nullptr;
  std::string base, unitWord;
  if (!SplitUnitSuffix(word, base, unitWord)) return FindArgumentType(word);
  const ArgumentType* type = FindArgumentType(base.c_str());
  if (!type || !type->takesByteUnit || !ByteUnitOf(unitWord, unit)) {
    unit = ByteUnit::kBytes;
    return nullptr;
  }
  return type;
}

const ArgumentType* ArgumentTypeOf(int code) {
  for (const ArgumentType& type : kArgumentTypes)
    if (type.code == code) return &type;
  return nullptr;
}
