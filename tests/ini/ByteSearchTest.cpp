// Both ways of the byte search (sixteen or sixty-four bytes at once where the processor can,
// four bytes at a time everywhere) against memchr: every length up to two and a half rounds
// of sixty-four bytes, a match
// at every position (or none), on fillers that sit right beside the byte looked for and on
// the bytes where a borrow between the bytes of a word could mislead.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ini/ByteSearch.h"

namespace {

using ByteSearch = const char* (*)(const char*, const char*, char);

class ByteSearchWays : public testing::TestWithParam<ByteSearch> {};

INSTANTIATE_TEST_SUITE_P(ByteSearch, ByteSearchWays, testing::Values(&FindByteInRange, &FindByteInRangeByWords));

TEST_P(ByteSearchWays, FindsWhatMemchrFindsAtEveryPositionAndLength) {
  const ByteSearch find = GetParam();
  const unsigned char targets[] = {0x00, '[', '\n', ']', 0x01, 0x7F, 0x80, 0xFF};
  for (unsigned char target : targets) {
    const unsigned char fillers[] = {0x00,
                                     0x01,
                                     0x7F,
                                     0x80,
                                     0xFE,
                                     0xFF,
                                     static_cast<unsigned char>(target + 1),
                                     static_cast<unsigned char>(target - 1),
                                     static_cast<unsigned char>(target ^ 0x80)};
    for (unsigned char filler : fillers) {
      if (filler == target) continue;
      for (std::size_t length = 0; length <= 160; ++length) {
        // position == length: no match inside the range, one right behind it.
        for (std::size_t position = 0; position <= length; ++position) {
          std::string bytes(length + 1, static_cast<char>(filler));
          bytes[position] = static_cast<char>(target);
          if (position + 3 < length) bytes[position + 3] = static_cast<char>(target);  // a later match too
          const char* begin = bytes.data();
          const void* expected = std::memchr(begin, target, length);
          ASSERT_EQ(static_cast<const void*>(find(begin, begin + length, static_cast<char>(target))), expected)
              << "target " << int{target} << " filler " << int{filler} << " length " << length << " at " << position;
        }
      }
    }
  }
}

TEST_P(ByteSearchWays, StartsAndEndsWhereItIsTold) {
  const ByteSearch find = GetParam();
  const std::string text = "[a]\r\n[b]\r\nkey=[c]\r\n";
  const char* begin = text.data();
  const char* end = begin + text.size();
  EXPECT_EQ(find(begin, end, '['), begin);
  EXPECT_EQ(find(begin + 1, end, '['), begin + 5);
  EXPECT_EQ(find(begin + 6, end, '['), begin + 14);
  EXPECT_EQ(find(begin + 15, end, '['), nullptr);
  EXPECT_EQ(find(begin, begin + 5, 'k'), nullptr);
  EXPECT_EQ(find(end, end, '\n'), nullptr);
}

}  // namespace
