#include "call/PropertyReference.h"

#include <cstring>

bool IsPropertyReference(const char* valueText) {
  if (!valueText) return false;
  std::size_t length = std::strlen(valueText);
  return length >= 2 && valueText[0] == '[' && valueText[length - 1] == ']';
}

std::string PropertyReferenceName(const char* valueText) {
  if (!IsPropertyReference(valueText)) return std::string();
  return std::string(valueText + 1, std::strlen(valueText) - 2);
}
