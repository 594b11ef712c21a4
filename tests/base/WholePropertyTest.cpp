// A property read whole, in the narrow and the wide form: values on both sides of the first
// read's room, and the answers that end the read, with the number of installer calls each
// takes.
#include <gmock/gmock.h>

#include <cstring>
#include <string>

#include "base/WholeProperty.h"
#include "support/ForwardingInstaller.h"

namespace {

using testing::Eq;

// Answers GetProperty and GetPropertyW as the installer does: the value cut to the buffer
// with its zero, and ERROR_MORE_DATA with the length it needs (in bytes or UTF-16 units)
// when it does not fit.
class PlayedProperty final : public ForwardingInstaller {
 public:
  std::string value;
  UINT failWith = ERROR_SUCCESS;
  UINT failOnCall = 0;  // 1: the first call fails, 2: the second
  int calls = 0;

  UINT GetProperty(MSIHANDLE, const char*, char* buffer, DWORD* size) override { return Deliver(value, buffer, size); }
  UINT GetPropertyW(MSIHANDLE, const wchar_t*, wchar_t* buffer, DWORD* size) override {
    return Deliver(std::wstring(value.begin(), value.end()), buffer, size);
  }

 private:
  template <class Char>
  UINT Deliver(const std::basic_string<Char>& text, Char* buffer, DWORD* size) {
    ++calls;
    if (failWith != ERROR_SUCCESS && static_cast<UINT>(calls) == failOnCall) return failWith;
    const DWORD length = static_cast<DWORD>(text.size());
    if (*size > 0) {
      const DWORD copied = length < *size ? length : *size - 1;
      std::memcpy(buffer, text.data(), copied * sizeof(Char));
      buffer[copied] = Char();
    }
    const bool fits = length < *size;
    *size = length;
    return fits ? ERROR_SUCCESS : ERROR_MORE_DATA;
  }
};

TEST(WholeProperty, ReadsEveryLengthWithOneCallUnlessItIsLonger) {
  const struct {
    std::size_t length;
    int calls;
  } cases[] = {{0, 1}, {1, 1}, {kFirstReadSize - 1, 1}, {kFirstReadSize, 2}, {kFirstReadSize + 1, 2}, {70000, 2}};
  for (const auto& c : cases) {
    PlayedProperty installer;
    for (std::size_t i = 0; i < c.length; ++i) installer.value += static_cast<char>('a' + i % 26);
    std::string value = "left over";
    EXPECT_THAT(ReadWholeProperty(0, "P", value), Eq(static_cast<UINT>(ERROR_SUCCESS))) << c.length;
    EXPECT_THAT(value, Eq(installer.value)) << c.length;
    EXPECT_THAT(installer.calls, Eq(c.calls)) << c.length;

    // The wide form counts UTF-16 units where the narrow one counts bytes.
    PlayedProperty wideInstaller;
    wideInstaller.value = installer.value;
    std::wstring wide = L"left over";
    EXPECT_THAT(ReadWholeWideProperty(0, L"P", wide), Eq(static_cast<UINT>(ERROR_SUCCESS))) << c.length;
    EXPECT_TRUE(wide == std::wstring(installer.value.begin(), installer.value.end())) << c.length;
    EXPECT_THAT(wideInstaller.calls, Eq(c.calls)) << c.length;
  }
}

TEST(WholeProperty, AFailingReadLeavesNothing) {
  const struct {
    UINT answer;
    UINT onCall;
    std::size_t length;
  } cases[] = {{ERROR_INVALID_HANDLE, 1, 10},
               {ERROR_BAD_ARGUMENTS, 1, 10},
               {ERROR_INVALID_HANDLE, 2, 5000},
               {ERROR_FUNCTION_FAILED, 2, 5000}};
  for (const auto& c : cases) {
    PlayedProperty installer;
    installer.value.assign(c.length, 'x');
    installer.failWith = c.answer;
    installer.failOnCall = c.onCall;
    std::string value = "left over";
    EXPECT_THAT(ReadWholeProperty(0, "P", value), Eq(c.answer)) << c.answer << " on call " << c.onCall;
    EXPECT_THAT(value, Eq("")) << c.answer << " on call " << c.onCall;

    installer.calls = 0;
    std::wstring wide = L"left over";
    EXPECT_THAT(ReadWholeWideProperty(0, L"P", wide), Eq(c.answer)) << c.answer << " on call " << c.onCall;
    EXPECT_TRUE(wide.empty()) << c.answer << " on call " << c.onCall;
  }
}

}  // namespace
