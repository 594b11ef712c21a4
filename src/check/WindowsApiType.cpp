/*
 * Turns one type word, such as "ptr>const-wchar", into the steps of an ApiType. ParseApiType reads
 * the word from left to right, and its helpers take what they recognise off the front of the same
 * string_view, so what remains is the input of the next step. A pointer, array or bit field step
 * leads to another round; ParseBase must match the whole rest and ends the word.
 */
#include "WindowsApiType.h"

#include <charconv>

namespace {

// The longest chain of pointers and arrays a word may hold; the headers' deepest is 3.
constexpr std::size_t kMaxSteps = 16;

// Leaves the word untouched on a mismatch, so callers can try one prefix after another.
bool TakePrefix(std::string_view& word, std::string_view prefix) {
  if (word.substr(0, prefix.size()) != prefix) return false;
  word.remove_prefix(prefix.size());
  return true;
}

// A decimal number at the start of the word, taken off it.
bool TakeNumber(std::string_view& word, unsigned& number) {
  // from_chars accepts neither a sign nor leading blanks for an unsigned, and a number too large
  // for it is an error, not a wrapped value.
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
  if (error != std::errc() || end == word.data()) return false;
  word.remove_prefix(static_cast<std::size_t>(end - word.data()));
  return true;
}

// "[COUNT]>" of an array, "[OFFSET:WIDTH]>" of a bit field.
bool TakeBracket(std::string_view& word, unsigned& first, unsigned* second) {
  if (!TakePrefix(word, "[") || !TakeNumber(word, first)) return false;
  if (second && (!TakePrefix(word, ":") || !TakeNumber(word, *second))) return false;
  return TakePrefix(word, "]>");
}

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The last step of a word: no pointer, array or bit field.
bool ParseBase(std::string_view word, ApiTypeStep& step) {
  struct Plain {
    std::string_view word;
    ApiTypeKind kind;
  };
  static constexpr Plain kPlain[] = {{"void", ApiTypeKind::Void},      {"char", ApiTypeKind::Char},
                                     {"wchar", ApiTypeKind::WideChar}, {"func", ApiTypeKind::Function},
                                     {"vector", ApiTypeKind::Vector},  {"other", ApiTypeKind::Other}};
  // Whole words go first: "func" and "union:" would otherwise reach the switch below as 'f' and
  // 'u' without digits and be refused.
  for (const Plain& plain : kPlain)
    if (word == plain.word) {
      step.kind = plain.kind;
      return true;
    }
  const bool isUnion = TakePrefix(word, "union:");
  if (isUnion || TakePrefix(word, "struct:")) {
    step.kind = isUnion ? ApiTypeKind::Union : ApiTypeKind::Struct;
    for (char c : word)
      if (!IsNameCharacter(c)) return false;
    step.record = std::string(word);
    return !word.empty();
  }
  if (word.empty()) return false;
  switch (word.front()) {
    case 'i':
      step.kind = ApiTypeKind::Signed;
      break;
    case 'u':
      step.kind = ApiTypeKind::Unsigned;
      break;
    case 'f':
      step.kind = ApiTypeKind::Float;
      break;
    default:
      return false;
  }
  word.remove_prefix(1);
  // "u4" gives 4 bytes; "u", "u4x" and "u32" are refused.
  return TakeNumber(word, step.bytes) && word.empty() && step.bytes >= 1 && step.bytes <= 16;
}

}  // namespace

bool ParseApiType(std::string_view word, ApiType& type, std::string& reason) {
  type.steps.clear();
  const std::string whole(word);
  // The base needs a step too, so at most 15 pointers, arrays and bit fields can precede it.
  while (type.steps.size() < kMaxSteps) {
    ApiTypeStep step;
    step.isConst = TakePrefix(word, "const-");
    if (TakePrefix(word, "ptr>")) {
      step.kind = ApiTypeKind::Pointer;
    } else if (TakePrefix(word, "array")) {
      step.kind = ApiTypeKind::Array;
      if (!TakeBracket(word, step.count, nullptr)) break;
    } else if (TakePrefix(word, "bits")) {
      step.kind = ApiTypeKind::BitField;
      if (!TakeBracket(word, step.bitOffset, &step.bitWidth)) break;
    } else {
      if (!ParseBase(word, step)) break;
      // Success comes only through here, so a Pointer step always has a successor, which
      // ApiType::Pointee relies on when it reads steps[1].
      type.steps.push_back(step);
      return true;
    }
    type.steps.push_back(step);
  }
  // On failure the type keeps the steps read so far, so callers must go by the result.
  reason = "no type word: '" + whole + "'";
  return false;
}
