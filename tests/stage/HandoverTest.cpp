// The hand-over record from start-up to in-script actions, and the digests it carries.
#include <gmock/gmock.h>

#include <string>

#include "stage/HandoverRecord.h"
#include "base/Sha256.h"

namespace {

using testing::Eq;

const std::string kDigestA(64, 'a');
const std::string kDigestB = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(HandoverRecord, ReadsBackWhatItWrote) {
  for (const HandoverRecord& written : {HandoverRecord{"C:\\Temp\\DLL_{X}.ini", kDigestA, kDigestB},
                                        HandoverRecord{"C:\\a b\\s.ini", kDigestB, ""}}) {
    HandoverRecord read;
    ASSERT_THAT(ParseHandoverRecord(FormatHandoverRecord(written), read), Eq(HandoverParse::Valid));
    EXPECT_THAT(read.stagedPath, Eq(written.stagedPath));
    EXPECT_THAT(read.sectionDigest, Eq(written.sectionDigest));
    EXPECT_THAT(read.moduleDigest, Eq(written.moduleDigest));
  }
  EXPECT_THAT(FormatHandoverRecord({"C:\\s.ini", kDigestA, ""}), Eq("ZelkHandover1|C:\\s.ini|" + kDigestA + "|"));
}

TEST(HandoverRecord, TellsAuthorsDataFromBrokenRecords) {
  struct Case {
    std::string text;
    HandoverParse expected;
  };
  const Case cases[] = {
      {"", HandoverParse::NotARecord},
      {"the author's own data", HandoverParse::NotARecord},
      {"zelkhandover1|C:\\s.ini|" + kDigestA + "|", HandoverParse::NotARecord},  // the tag's case counts
      {"ZelkHandover1|", HandoverParse::Malformed},
      {"ZelkHandover1|C:\\s.ini", HandoverParse::Malformed},
      {"ZelkHandover1|C:\\s.ini|" + kDigestA, HandoverParse::Malformed},             // no module field
      {"ZelkHandover1||" + kDigestA + "|", HandoverParse::Malformed},                // no path
      {"ZelkHandover1|C:\\s.ini|" + kDigestA.substr(1) + "|", HandoverParse::Malformed},
      {"ZelkHandover1|C:\\s.ini|" + std::string(64, 'A') + "|", HandoverParse::Malformed},  // upper case
      {"ZelkHandover1|C:\\s.ini|" + kDigestA + "|" + kDigestB + "|", HandoverParse::Malformed},
      {"ZelkHandover1|C:\\s.ini|" + kDigestA + "|xyz", HandoverParse::Malformed},
      {"ZelkHandover1|C:\\s.ini|" + kDigestA + "|" + kDigestB, HandoverParse::Valid},
  };
  for (const Case& c : cases) {
    HandoverRecord record;
    EXPECT_THAT(ParseHandoverRecord(c.text, record), Eq(c.expected)) << c.text;
  }
}

std::string DigestOf(const std::string& bytes, std::size_t piece) {
  Sha256 hash;
  for (std::size_t at = 0; at < bytes.size(); at += piece) hash.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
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
