// GUIDs in registry form and the 16 bytes of the system's GUID structure.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "call/GuidText.h"

namespace {

using Bytes = unsigned char[kGuidBytes];

// {00112233-4455-6677-8899-AABBCCDDEEFF}: Data1, Data2 and Data3 little-endian.
const Bytes kKnown = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

TEST(GuidText, TheRegistryFormInEitherCaseGivesTheStructuresBytes) {
  for (const char* text : {"{00112233-4455-6677-8899-AABBCCDDEEFF}", "{00112233-4455-6677-8899-aabbccddeeff}",
                           "{00112233-4455-6677-8899-AaBbCcDdEeFf}"}) {
    Bytes bytes = {};
    ASSERT_TRUE(ParseRegistryGuid(text, bytes)) << text;
    EXPECT_EQ(std::memcmp(bytes, kKnown, kGuidBytes), 0) << text;
  }
}

TEST(GuidText, AnythingButTheRegistryFormIsRefusedAndLeavesTheBytes) {
  const char* cases[] = {
      "",
      "00112233-4455-6677-8899-AABBCCDDEEFF",  // braces are part of the form
      "{00112233-4455-6677-8899-AABBCCDDEEFF",
      "00112233-4455-6677-8899-AABBCCDDEEFF}",
      "(00112233-4455-6677-8899-AABBCCDDEEFF)",
      "{00112233445566778899AABBCCDDEEFF}",       // no hyphens
      "{0011223-34455-6677-8899-AABBCCDDEEFF}",   // a hyphen out of place
      "{00112233-4455-6677-8899-AABBCCDDEEF}",    // one digit short
      "{00112233-4455-6677-8899-AABBCCDDEEFF0}",  // one too many
      "{00112233-4455-6677-8899-AABBCCDDEEFG}",   // not a hex digit
      "{0x112233-4455-6677-8899-AABBCCDDEEFF}",
      "{ 0112233-4455-6677-8899-AABBCCDDEEFF}",
      " {00112233-4455-6677-8899-AABBCCDDEEFF}",
      "{00112233-4455-6677-8899-AABBCCDDEEFF} ",
      "{00112233-4455-6677-8899-AABBCCDDEEFF}}",
      "{00112233-4455-6677-8899_AABBCCDDEEFF}",
  };
  for (const char* text : cases) {
    Bytes bytes;
    std::memset(bytes, 0x5A, sizeof bytes);
    EXPECT_FALSE(ParseRegistryGuid(text, bytes)) << text;
    for (unsigned char b : bytes) EXPECT_EQ(b, 0x5A) << text;
  }
  Bytes bytes;
  EXPECT_FALSE(ParseRegistryGuid(nullptr, bytes));
}

TEST(GuidText, WrittenInUpperCaseRegistryFormAndReadBackTheSame) {
  const struct {
    Bytes bytes;
    const char* text;
  } cases[] = {
      {{0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF},
       "{00112233-4455-6677-8899-AABBCCDDEEFF}"},
      {{0}, "{00000000-0000-0000-0000-000000000000}"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
      {{0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD, 0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10},
       "{01234567-89AB-CDEF-FEDC-BA9876543210}"},
  };
  for (const auto& c : cases) {
    char text[kGuidTextLength + 1];
    std::memset(text, '?', sizeof text);
    FormatRegistryGuid(c.bytes, text);
    EXPECT_STREQ(text, c.text);
    Bytes back = {};
    ASSERT_TRUE(ParseRegistryGuid(text, back)) << text;
    EXPECT_EQ(std::memcmp(back, c.bytes, kGuidBytes), 0) << text;
  }
}

}  // namespace
