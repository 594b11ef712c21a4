#pragma once
#include <cstddef>
#include <string>

#include "base/FixedText.h"

// Texts of "WSTRING" arguments and results: UTF-16 units, as the platform's wide forms take
// them (wchar_t is 16 bits wide on Windows).
static_assert(sizeof(wchar_t) == 2, "wide texts are UTF-16");

// The buffer whose address a "WSTRING" argument hands to the called function: 1024 units,
// always terminated within them.
class WideTextBuffer {
 public:
  static constexpr std::size_t kUnits = kLongTextSize;

  WideTextBuffer() { units_[0] = L'\0'; }
  WideTextBuffer(const WideTextBuffer&) = delete;
  WideTextBuffer& operator=(const WideTextBuffer&) = delete;

  wchar_t* data() { return units_; }
  const wchar_t* c_str() const { return units_; }
  static constexpr std::size_t Capacity() { return kUnits; }
  void Clear() { units_[0] = L'\0'; }
  // After the called function or a platform call may have left it unterminated: the last
  // unit gives way, so at most 1023 units count.
  void Terminate() { units_[kUnits - 1] = L'\0'; }

 private:
  wchar_t units_[kUnits];
};

// The units of an ANSI text (the description file's code page, as the INI reader delivers
// it) in to, at most capacity - 1 units and always terminated.
void WideFromAnsi(const char* text, std::size_t length, wchar_t* to, std::size_t capacity);
// A property name for the wide installer calls.
std::wstring WideName(const char* name);
// A wide text for the log, as UTF-8; null gives the empty text.
std::string Utf8FromWide(const wchar_t* text);
