#pragma once
#include <cstddef>
#include <cstring>

// Sizes of the fixed buffers that the module's texts live in. Each holds one less
// character than its size, so that the terminating zero always fits.
constexpr std::size_t kValueSize = 260;      // entry values, names, paths
constexpr std::size_t kLongTextSize = 1024;  // string arguments, property reads, messages
constexpr std::size_t kQuerySize = 2048;     // query texts

// A zero-terminated text in a fixed buffer of N characters. Every write is bounded by N:
// longer input is cut at N - 1 characters, as the module's bounded copies always cut.
template <std::size_t N>
class FixedText {
  static_assert(N > 0, "a fixed text needs room for its terminating zero");

 public:
  FixedText() { buffer_[0] = '\0'; }
  explicit FixedText(const char* text) { Assign(text); }

  // Copies at most N - 1 characters of text (null counts as empty).
  void Assign(const char* text) { Assign(text, text ? std::strlen(text) : 0); }
  void Assign(const char* text, std::size_t length) {
    if (length > N - 1) length = N - 1;
    if (length) std::memmove(buffer_, text, length);
    buffer_[length] = '\0';
  }
  // Appends as much of text as fits; answers false when something was cut.
  bool Append(const char* text) {
    std::size_t used = Length();
    std::size_t add = text ? std::strlen(text) : 0;
    bool fits = used + add <= N - 1;
    if (!fits) add = N - 1 - used;
    std::memcpy(buffer_ + used, text, add);
    buffer_[used + add] = '\0';
    return fits;
  }
  void Clear() { buffer_[0] = '\0'; }

  const char* c_str() const { return buffer_; }
  // Raw access for platform calls that fill the buffer; they are handed Capacity().
  char* data() { return buffer_; }
  static constexpr std::size_t Capacity() { return N; }
  std::size_t Length() const { return std::strlen(buffer_); }
  bool Empty() const { return buffer_[0] == '\0'; }
  bool operator==(const char* other) const { return std::strcmp(buffer_, other) == 0; }
  bool operator!=(const char* other) const { return !(*this == other); }

  // After a platform call that may have left the buffer unterminated.
  void Terminate() { buffer_[N - 1] = '\0'; }

 private:
  char buffer_[N];
};

using ValueText = FixedText<kValueSize>;
using LongText = FixedText<kLongTextSize>;
