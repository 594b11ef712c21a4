// The check of an in-script action's module copy against the digest in its hand-over
// record: only the very digest of the bytes on disk lets the copy be loaded.
#include <gmock/gmock.h>

#include <string>

#include "base/Sha256.h"
#include "base/ZelkException.h"
#include "stage/HandoverCheck.h"
#include "stage/HandoverRecord.h"
#include "support/ForwardingInstaller.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

namespace {

using testing::Eq;

std::string DigestOf(const std::string& bytes) {
  Sha256 hash;
  hash.Add(bytes.data(), bytes.size());
  Sha256Digest digest{};
  EXPECT_TRUE(hash.Finish(digest));
  return HexOf(digest);
}

// Another hex digit in place of the one at index.
std::string WithDigitChanged(std::string digest, std::size_t index) {
  digest[index] = digest[index] == '0' ? '1' : '0';
  return digest;
}

// The failure kind that checking path against a record with moduleDigest raises; -1 for none.
std::int32_t CheckModuleAgainst(const TestSession& session, const std::string& path, const std::string& moduleDigest) {
  ForwardingInstaller installer;
  installer.scheduled = true;
  const std::string record = FormatHandoverRecord({"C:\\staged.ini", std::string(64, 'a'), moduleDigest});
  EXPECT_THAT(MsiSetPropertyA(session.Handle(), "CustomActionData", record.c_str()), Eq(0u));
  try {
    HandoverCheck check(session.Handle());
    EXPECT_TRUE(check.Present());
    check.CheckModule(path.c_str());
  } catch (const CZelkException& failure) {
    return failure.kind;
  }
  return -1;
}

TEST(HandoverCheck, ModuleCopyPassesOnlyWithItsOwnDigest) {
  TestSession session{"front.msi"};
  ScratchFolder scratch;
  const std::string bytes = "MZ the module copy that start-up made";
  const std::string path = scratch.File("copy.dll");
  WriteFileBytes(path, bytes);
  const std::string digest = DigestOf(bytes);
  ASSERT_THAT(digest.size(), Eq(64u));

  struct Case {
    const char* what;
    std::string recorded;
    std::int32_t failure;
  };
  const Case cases[] = {
      {"its own digest", digest, -1},
      {"the last hex digit differs", WithDigitChanged(digest, 63), FAIL_HANDOVER_MISMATCH},
      {"the first hex digit differs", WithDigitChanged(digest, 0), FAIL_HANDOVER_MISMATCH},
      {"a digit in the middle differs", WithDigitChanged(digest, 31), FAIL_HANDOVER_MISMATCH},
      {"the digest of other bytes", DigestOf(bytes + "!"), FAIL_HANDOVER_MISMATCH},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(CheckModuleAgainst(session, path, c.recorded), Eq(c.failure)) << c.what;
  }
}

}  // namespace
