#include <windows.h>

#include <gmock/gmock.h>

#include <cstring>
#include <string>

#include "invoke/InvokePlatform.h"
#include "invoke/LoadedTestModule.h"

namespace {

InvokePlatform& Real() { return InvokePlatform::Platform(); }

ArgWord AddressOf(const void* p) { return reinterpret_cast<ArgWord>(p); }

// Two committed pages, the second one made unreadable: texts can be laid against the edge.
class PageEdge {
 public:
  PageEdge() {
    // Both pages come from one reservation, which guarantees that they are adjacent.
    base_ = static_cast<char*>(VirtualAlloc(nullptr, 2 * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    // VirtualProtect fails without a place to store the old protection, so old is needed though it
    // is never read.
    VirtualProtect(base_ + kPage, kPage, PAGE_NOACCESS, &old);
  }
  // MEM_RELEASE demands a size of 0 and the address VirtualAlloc returned.
  ~PageEdge() { VirtualFree(base_, 0, MEM_RELEASE); }
  // A copy would release the same pages a second time.
  PageEdge(const PageEdge&) = delete;
  PageEdge& operator=(const PageEdge&) = delete;

  // Places text so that its last byte is the last readable byte.
  const char* PlaceAgainstEdge(const std::string& text) {
    // Four characters start at offset 4092. No terminator is added, so reading one byte past the
    // text faults; the text must not be longer than a page.
    char* at = base_ + kPage - text.size();
    std::memcpy(at, text.data(), text.size());
    return at;
  }
  const char* Unreadable() const { return base_ + kPage; }

 private:
  static constexpr std::size_t kPage = 4096;
  char* base_;
};

// A buffer with a guard zone behind the part handed out, to see that nothing is written past it.
template <std::size_t N>
struct GuardedBuffer {
  GuardedBuffer() { std::memset(bytes, '#', sizeof bytes); }
  bool GuardIntact() const {
    // Starts at N, because the first N bytes belong to the callee and may hold anything.
    for (std::size_t i = N; i < sizeof bytes; ++i)
      if (bytes[i] != '#') return false;
    return true;
  }
  char bytes[N + 16];
};

TEST(CopyText, CopiesATextAndTerminatesIt) {
  GuardedBuffer<1024> buffer;
  const char text[] = "C:\\Program Files\\Somewhere";
  ASSERT_TRUE(Real().CopyText(AddressOf(text), buffer.bytes, 1024));
  EXPECT_STREQ(buffer.bytes, text);
  EXPECT_TRUE(buffer.GuardIntact());
}

TEST(CopyText, CutsALongTextToOneLessThanTheBuffer) {
  struct Case {
    std::size_t textLength;
    std::size_t expected;
  };
  const std::size_t size = 1024;
  // With 1024 bytes, 1023 characters are the most that fit beside the terminator. A longer text is
  // cut and still answers true.
  for (Case c : {Case{1022, 1022}, Case{1023, 1023}, Case{1024, 1023}, Case{5000, 1023}}) {
    std::string text(c.textLength, 'x');
    GuardedBuffer<1024> buffer;
    ASSERT_TRUE(Real().CopyText(AddressOf(text.c_str()), buffer.bytes, size)) << c.textLength;
    EXPECT_EQ(std::strlen(buffer.bytes), c.expected) << c.textLength;
    EXPECT_TRUE(buffer.GuardIntact()) << c.textLength;
  }
}

TEST(CopyText, BufferOfOneGetsTheEmptyTextAndNoneIsRefused) {
  char one[1] = {'#'};
  EXPECT_TRUE(Real().CopyText(AddressOf("abc"), one, 1));
  EXPECT_EQ(one[0], '\0');
  char untouched = '#';
  // With size 0 there is no room even for the terminator, so the byte must stay as it was.
  EXPECT_FALSE(Real().CopyText(AddressOf("abc"), &untouched, 0));
  EXPECT_EQ(untouched, '#');
}

TEST(CopyText, UnreadableAddressesAnswerFalseWithAnEmptyBuffer) {
  PageEdge edge;
  for (ArgWord address : {ArgWord{0}, ArgWord{0x10}, AddressOf(edge.Unreadable()), ArgWord{0xFFFFF000u}}) {
    // The old content makes the check for an empty result meaningful.
    char buffer[64] = "stale";
    EXPECT_FALSE(Real().CopyText(address, buffer, sizeof buffer)) << std::hex << address;
    EXPECT_STREQ(buffer, "") << std::hex << address;
  }
}

TEST(CopyText, TextRunningIntoUnreadableMemoryAnswersFalse) {
  PageEdge edge;
  char buffer[64] = "stale";
  // Fifteen characters can be read before the fault and the buffer has room for more. None of them
  // may remain visible afterwards.
  EXPECT_FALSE(Real().CopyText(AddressOf(edge.PlaceAgainstEdge("no end in sight")), buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "");
}

TEST(CopyText, TextEndingRightBeforeUnreadableMemoryIsCopied) {
  PageEdge edge;
  char buffer[64];
  // sizeof counts the terminator, so the string holds 12 bytes and its zero is the last readable
  // one.
  const char* text = edge.PlaceAgainstEdge(std::string("at the edge", sizeof "at the edge"));
  ASSERT_TRUE(Real().CopyText(AddressOf(text), buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "at the edge");
  // The bound stops the read before the edge as well: four characters, then the end.
  char small[5];
  ASSERT_TRUE(Real().CopyText(AddressOf(edge.PlaceAgainstEdge("0123")), small, sizeof small));
  EXPECT_STREQ(small, "0123");
}

TEST(CopyText, CopiesATextInsideALoadedModule) {
  LoadedTestModule text("zelk_text.dll");
  ASSERT_NE(text.Handle(), nullptr);
  EntryAddress entry = text.Export("StaticText");
  ASSERT_NE(entry, nullptr);
  // The result is an address inside the module, so text has to stay loaded until the copy is done.
  CallOutcome outcome = Real().Call(entry, nullptr, 0, CallConvention::kStdcall, false);
  char buffer[64];
  ASSERT_TRUE(Real().CopyText(outcome.result, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "text inside zelk_text");
}

}  // namespace
