// The hand-over check of an action of the installation script: its record must be start-up's,
// and the module copy it loads the very bytes start-up made, in folders nobody can rename.
#include <gmock/gmock.h>

#include <string>

#include "base/Sha256.h"
#include "base/ZelkException.h"
#include "stage/HandoverCheck.h"
#include "stage/HandoverRecord.h"
#include "support/ForwardingFileSystem.h"
#include "support/ForwardingInstaller.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

namespace {

using testing::Eq;

constexpr std::int32_t kNone = -1;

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

std::string Record(const std::string& moduleDigest) {
  return FormatHandoverRecord({moduleDigest, false, "", "[DLL1]\r\nSource=Local\r\n"});
}

// The failure kind that making the check and checking path raise; kNone for none.
std::int32_t Check(const TestSession& session, const std::string& customActionData, const char* path = nullptr,
                   bool scheduled = true, bool madeAhead = true) {
  ForwardingInstaller installer;
  installer.scheduled = scheduled;
  EXPECT_THAT(MsiSetPropertyA(session.Handle(), "CustomActionData", customActionData.c_str()), Eq(0u));
  try {
    HandoverCheck check(session.Handle(), scheduled);
    EXPECT_THAT(check.InScript(), Eq(scheduled));
    if (path) check.CheckModule(path, madeAhead);
  } catch (const CZelkException& failure) {
    return failure.kind;
  }
  return kNone;
}

class HandoverCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(path, bytes);
    ASSERT_THAT(digest.size(), Eq(64u));
  }
  void TearDown() override { MsiSetPropertyA(session.Handle(), "CustomActionData", ""); }

  TestSession session{"front.msi"};
  ScratchFolder scratch;
  const std::string bytes = "MZ the module copy that start-up made";
  const std::string path = scratch.File("copy.dll");
  const std::string digest = DigestOf(bytes);
};

TEST_F(HandoverCheckTest, ModuleCopyPassesOnlyWithItsOwnDigest) {
  struct Case {
    const char* what;
    std::string recorded;
    std::int32_t failure;
  };
  const Case cases[] = {
      {"its own digest", digest, kNone},
      {"the last hex digit differs", WithDigitChanged(digest, 63), FAIL_HANDOVER_MISMATCH},
      {"the first hex digit differs", WithDigitChanged(digest, 0), FAIL_HANDOVER_MISMATCH},
      {"a digit in the middle differs", WithDigitChanged(digest, 31), FAIL_HANDOVER_MISMATCH},
      {"the digest of other bytes", DigestOf(bytes + "!"), FAIL_HANDOVER_MISMATCH},
  };
  for (const Case& c : cases) EXPECT_THAT(Check(session, Record(c.recorded), path.c_str()), Eq(c.failure)) << c.what;
}

// A copy whose bytes cannot be read through the held handle has no digest to compare: it is
// not loaded, whether the first read fails or the one that would find its end.
TEST_F(HandoverCheckTest, ACopyThatCannotBeReadIsNotLoaded) {
  class FailsARead final : public ForwardingFileSystem {
   public:
    int failingRead = 0;  // 1 for the first read of the copy
    BOOL ReadBytes(HANDLE file, void* buffer, DWORD count, DWORD* read) override {
      if (++reads == failingRead) {
        *read = 0;
        SetLastError(ERROR_READ_FAULT);
        return FALSE;
      }
      return ForwardingFileSystem::ReadBytes(file, buffer, count, read);
    }

   private:
    int reads = 0;
  };
  for (int failing : {1, 2}) {
    FailsARead files;
    files.failingRead = failing;
    EXPECT_THAT(Check(session, Record(digest), path.c_str()), Eq(FAIL_HANDOVER_MISMATCH)) << "read " << failing;
  }
  FailsARead none;
  EXPECT_THAT(Check(session, Record(digest), path.c_str()), Eq(kNone));
}

// A record without a module digest: start-up made no copy it could vouch for. A copy in the
// temporary folder is then not loaded; the author's own path (Local, Installed) is.
TEST_F(HandoverCheckTest, ACopyWithoutADigestInTheRecordIsNotLoaded) {
  EXPECT_THAT(Check(session, Record(""), path.c_str(), true, true), Eq(FAIL_HANDOVER_MISMATCH));
  EXPECT_THAT(Check(session, Record(""), path.c_str(), true, false), Eq(kNone));
}

// An action of the script trusts nothing but start-up's record: no record, the author's own
// text, a record of the earlier format (which named a file of the temporary folder) and a
// broken one all fail it. An immediate action has no record to check.
TEST_F(HandoverCheckTest, AnActionOfTheScriptFailsWithoutStartupsRecord) {
  struct Case {
    const char* what;
    std::string data;
    bool scheduled;
    std::int32_t failure;
  };
  const Case cases[] = {
      {"start-up's record", Record(digest), true, kNone},
      {"no record", "", true, FAIL_HANDOVER_MISMATCH},
      {"the author's own data", "some data", true, FAIL_HANDOVER_MISMATCH},
      {"a record of the earlier format", "ZelkHandover1|C:\\forged.ini|" + digest + "|", true, FAIL_HANDOVER_MISMATCH},
      {"a broken record", "ZelkHandover2|" + digest.substr(1) + "|-||[DLL1]", true, FAIL_HANDOVER_MISMATCH},
      {"immediate, no record", "", false, kNone},
      {"immediate, a broken record left in the session", "ZelkHandover2|x", false, kNone},
  };
  for (const Case& c : cases) EXPECT_THAT(Check(session, c.data, nullptr, c.scheduled), Eq(c.failure)) << c.what;
}

// A second process that holds a folder of the copy's path open for deleting could rename it
// once the copy is checked and put another module under the checked name: the check fails.
TEST_F(HandoverCheckTest, AFolderOfTheCopyThatCannotBeHeldFailsTheCheck) {
  class HeldElsewhere final : public ForwardingFileSystem {
   public:
    std::string folder;
    HANDLE HoldFolder(const char* path) override {
      if (_stricmp(path, folder.c_str()) == 0) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
      }
      return ForwardingFileSystem::HoldFolder(path);
    }
  } files;
  files.folder = path.substr(0, path.rfind('\\'));
  EXPECT_THAT(Check(session, Record(digest), path.c_str()), Eq(FAIL_HANDOVER_MISMATCH));
  files.folder = path.substr(0, 3);  // the drive's root
  EXPECT_THAT(Check(session, Record(digest), path.c_str()), Eq(FAIL_HANDOVER_MISMATCH));
  files.folder = "C:\\no such folder";
  EXPECT_THAT(Check(session, Record(digest), path.c_str()), Eq(kNone));
}

}  // namespace
