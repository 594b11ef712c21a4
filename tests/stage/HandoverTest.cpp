// The hand-over record from start-up to in-script actions, and the digests it carries.
#include <gmock/gmock.h>

#include <string>

#include "base/Sha256.h"
#include "stage/HandoverRecord.h"

namespace {

using testing::Eq;

const std::string kDigestA(64, 'a');
const std::string kDigestB = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(HandoverRecord, ReadsBackWhatItWrote) {
  const std::string description = "[DLL0]\r\nModule=m.dll\r\nSource=Local\r\n";
  // The package's data may hold the separator, line ends, the tag itself, or nothing.
  const HandoverRecord written[] = {
      {kDigestA, false, "", description},
      {"", true, "a|b|c\r\nZelkHandover2|x|", description},
      {kDigestB, true, "", "[DLL1]\r\n"},
      {"", true, std::string(5000, '|'), description + "[ProductCode]\r\nProductCode={X}\r\n"},
  };
  for (const HandoverRecord& record : written) {
    HandoverRecord read;
    ASSERT_THAT(ParseHandoverRecord(FormatHandoverRecord(record), read), Eq(HandoverParse::Valid))
        << FormatHandoverRecord(record);
    EXPECT_THAT(read.moduleDigest, Eq(record.moduleDigest));
    EXPECT_THAT(read.hasPackageData, Eq(record.hasPackageData));
    EXPECT_THAT(read.packageData, Eq(record.packageData));
    EXPECT_THAT(read.description, Eq(record.description));
  }
  EXPECT_THAT(FormatHandoverRecord({kDigestA, false, "", "[S]\r\n"}), Eq("ZelkHandover2|" + kDigestA + "|-||[S]\r\n"));
  EXPECT_THAT(FormatHandoverRecord({"", true, "d|e", "[S]\r\n"}), Eq("ZelkHandover2||3|d|e|[S]\r\n"));
}

TEST(HandoverRecord, TellsForeignTextFromBrokenRecords) {
  struct Case {
    std::string text;
    HandoverParse expected;
  };
  const std::string tag = "ZelkHandover2|";
  const Case cases[] = {
      {"", HandoverParse::NotARecord},
      {"the author's own data", HandoverParse::NotARecord},
      {"zelkhandover2||-||[S]", HandoverParse::NotARecord},  // the tag's case counts
      // The record of an earlier format names a file of the temporary folder: never trusted.
      {"ZelkHandover1|C:\\s.ini|" + kDigestA + "|", HandoverParse::NotARecord},
      {tag, HandoverParse::Malformed},
      {tag + "|-|", HandoverParse::Malformed},
      {tag + "|-||", HandoverParse::Malformed},                            // no description
      {tag + "|-||Module=m.dll", HandoverParse::Malformed},                // no section
      {tag + kDigestA.substr(1) + "|-||[S]", HandoverParse::Malformed},    // a digit short
      {tag + std::string(64, 'A') + "|-||[S]", HandoverParse::Malformed},  // upper case
      {tag + "|4|abc|[S]", HandoverParse::Malformed},                      // data shorter than said
      {tag + "|2|abc|[S]", HandoverParse::Malformed},                      // longer than said
      {tag + "|03|abc|[S]", HandoverParse::Malformed},                     // a length of two spellings
      {tag + "|x|abc|[S]", HandoverParse::Malformed},
      {tag + "||abc|[S]", HandoverParse::Malformed},
      {tag + "|99999999999|abc|[S]", HandoverParse::Malformed},
      {tag + "|-|abc|[S]", HandoverParse::Malformed},  // data without a length
      {tag + "|3|abc|[S]", HandoverParse::Valid},
      {tag + "|0||[S]", HandoverParse::Valid},
      {tag + kDigestB + "|-||[S]", HandoverParse::Valid},
  };
  for (const Case& c : cases) {
    HandoverRecord record;
    EXPECT_THAT(ParseHandoverRecord(c.text, record), Eq(c.expected)) << c.text;
  }
}

std::string DigestOf(const std::string& bytes, std::size_t piece) {
  Sha256 hash;
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    hash.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
  Sha256Digest digest{};
  if (!hash.Finish(digest)) return "(failed)";
  return HexOf(digest);
}

// Published test vectors of SHA-256 (FIPS 180-2 examples and the empty message).
TEST(Sha256, GivesThePublishedDigests) {
  ASSERT_TRUE(Sha256().Usable());
  EXPECT_THAT(DigestOf("", 1), Eq("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
  EXPECT_THAT(DigestOf("abc", 1), Eq("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
  const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  for (std::size_t piece : {1u, 7u, 64u, 1000u})
    EXPECT_THAT(DigestOf(twoBlocks, piece), Eq("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"))
        << piece;
  EXPECT_THAT(DigestOf(std::string(1000000, 'a'), 65536),
              Eq("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"));
}

TEST(Sha256, FinishedHashTakesNoMore) {
  Sha256 hash;
  hash.Add("abc", 3);
  Sha256Digest digest{};
  ASSERT_TRUE(hash.Finish(digest));
  EXPECT_FALSE(hash.Finish(digest));
}

}  // namespace
