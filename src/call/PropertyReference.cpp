/*
 * Recognises references by their outer characters alone, so "[]" passes with an empty name.
 */
#include "call/PropertyReference.h"

#include <cstring>

bool IsPropertyReference(const char* valueText) {
  if (!valueText) return false;
  std::size_t length = std::strlen(valueText);
  return length >= 2 && valueText[0] == '[' && valueText[length - 1] == ']';
}
