// "GUID" arguments: the address of 16 bytes laid out as the system's GUID, from a registry-form
// literal or property, written back in upper-case registry form.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "call/Argument.h"
#include "call/CallSession.h"
#include "call/FunctionCall.h"
#include "call/RecordingInstaller.h"
#include "support/FakeInvokePlatform.h"

namespace {

constexpr unsigned kIn = kDirectionIn;
constexpr unsigned kOut = kDirectionOut;
constexpr unsigned kInOut = kDirectionIn | kDirectionOut;

const GUID kKnown = {0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};
const GUID kZero = {};

const GUID& At(ArgWord word) { return *reinterpret_cast<const GUID*>(word); }

class GuidArgument : public CallSessionTest {};

TEST_F(GuidArgument, InValueComesFromALiteralOrAProperty) {
  SetProperty("G_UPPER", "{00112233-4455-6677-8899-AABBCCDDEEFF}");
  SetProperty("G_LOWER", "{00112233-4455-6677-8899-aabbccddeeff}");
  const struct {
    const char* valueText;
    unsigned direction;
    const GUID& pushed;
  } cases[] = {
      {"\"{00112233-4455-6677-8899-AABBCCDDEEFF}\"", kIn, kKnown},
      {"'{00112233-4455-6677-8899-aabbccddeeff}'", kIn, kKnown},  // any delimiters, either case
      {"[G_UPPER]", kIn, kKnown},
      {"[G_LOWER]", kInOut, kKnown},
      {"[G_UPPER]", kOut, kZero},  // out reads nothing: the bytes start as zero
      {"[NOT_SET]", kOut, kZero},
  };
  for (const auto& c : cases) {
    CGuidArgument argument(c.valueText, c.direction, Handle());
    EXPECT_EQ(std::memcmp(&At(argument.ValueWord()), &c.pushed, sizeof(GUID)), 0) << c.valueText;
  }
}

TEST_F(GuidArgument, AMalformedGuidFailsNamingIt) {
  SetProperty("G_BAD", "00112233-4455-6677-8899-AABBCCDDEEFF");
  const struct {
    const char* valueText;
    unsigned direction;
    const char* named;
  } cases[] = {
      // The delimiters are dropped as for STRING: braces written without them are lost.
      {"{00112233-4455-6677-8899-AABBCCDDEEFF}", kIn, "{00112233-4455-6677-8899-AABBCCDDEEFF}"},
      {"\"00112233-4455-6677-8899-AABBCCDDEEFF\"", kIn, "\"00112233-4455-6677-8899-AABBCCDDEEFF\""},
      {"\"{00112233-4455-6677-8899-AABBCCDDEEF}\"", kIn, "\"{00112233-4455-6677-8899-AABBCCDDEEF}\""},
      {"\"\"", kIn, "\"\""},
      {"0", kIn, "0"},
      {"[G_BAD]", kIn, "[G_BAD] = 00112233-4455-6677-8899-AABBCCDDEEFF"},
      {"[G_BAD]", kInOut, "[G_BAD] = 00112233-4455-6677-8899-AABBCCDDEEFF"},
      {"[NOT_SET]", kIn, "[NOT_SET] = "},
  };
  for (const auto& c : cases) {
    CZelkException failure = RaisedFailure([&] { CGuidArgument(c.valueText, c.direction, Handle()); });
    EXPECT_EQ(failure.kind, FAIL_UNKNOWN_TOKEN) << c.valueText;
    EXPECT_STREQ(failure.text.c_str(), c.named) << c.valueText;
  }
}

TEST_F(GuidArgument, OutAndInoutWriteUpperCaseRegistryFormAndNeedAProperty) {
  SetProperty("G_INOUT", "{00112233-4455-6677-8899-aabbccddeeff}");
  CGuidArgument out("[G_OUT]", kOut, Handle());
  CGuidArgument inout("[G_INOUT]", kInOut, Handle());
  CGuidArgument in("\"{00112233-4455-6677-8899-AABBCCDDEEFF}\"", kIn, Handle());
  *reinterpret_cast<GUID*>(out.ValueWord()) =
      GUID{0x01234567, 0x89AB, 0xCDEF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
  reinterpret_cast<GUID*>(inout.ValueWord())->Data4[7] = 0x01;
  RecordingInstaller installer;
  out.WriteBack();
  inout.WriteBack();
  in.WriteBack();
  EXPECT_EQ(installer.writes, (std::vector<std::string>{"G_OUT", "G_INOUT"}));
  EXPECT_EQ(Property("G_OUT"), "{01234567-89AB-CDEF-FEDC-BA9876543210}");
  EXPECT_EQ(Property("G_INOUT"), "{00112233-4455-6677-8899-AABBCCDDEE01}");
  for (const char* valueText : {"\"{00112233-4455-6677-8899-AABBCCDDEEFF}\"", "[P"}) {
    CZelkException failure = RaisedFailure([&] { CGuidArgument(valueText, kOut, Handle()); });
    EXPECT_EQ(failure.kind, FAIL_OUT_NOT_PROPERTY) << valueText;
  }
}

// Sixteen bytes end where an inaccessible page begins, as the text buffers do.
TEST_F(GuidArgument, TheBytesEndAtTheGuardPage) {
  CGuidArgument argument("[G]", kOut, Handle());
  const unsigned char* end = reinterpret_cast<const unsigned char*>(argument.ValueWord()) + 16;
  MEMORY_BASIC_INFORMATION info = {};
  ASSERT_NE(VirtualQuery(end, &info, sizeof info), 0u);
  EXPECT_TRUE(info.State != MEM_COMMIT || (info.Protect & PAGE_NOACCESS)) << "the byte after the GUID is accessible";
}

TEST_F(GuidArgument, TheDescriptorBuildsGuidArgumentsAndLogsThem) {
  CFunctionCall call(Handle());
  call.AddArgument("in, \"{00112233-4455-6677-8899-aabbccddeeff}\", GUID");
  call.AddArgument("out, [G_OUT2], GUID");
  ASSERT_EQ(call.ArgumentWords().size(), 2u);
  EXPECT_EQ(std::memcmp(&At(call.ArgumentWords()[0]), &kKnown, sizeof(GUID)), 0);
  EXPECT_EQ(std::memcmp(&At(call.ArgumentWords()[1]), &kZero, sizeof(GUID)), 0);
  // No fourth field: the word with its comma names no type.
  CZelkException failure = RaisedFailure([&] { call.AddArgument("out, [G_OUT3], GUID, 16"); });
  EXPECT_EQ(failure.kind, FAIL_UNKNOWN_TYPE);
  EXPECT_STREQ(failure.text.c_str(), "GUID,");
}

}  // namespace
