#include <windows.h>

#include <gmock/gmock.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "ini/IniFile.h"
#include "ini/ProfileEntryBatch.h"
#include "support/ForwardingFileSystem.h"
#include "support/LinkPlanter.h"
#include "support/TestFiles.h"

namespace {

using testing::ElementsAre;
using testing::Eq;
using testing::SizeIs;

// Everything the module's reader can tell of a file: the section list, and per section its
// key list and every value.
std::string Reading(const std::string& path) {
  CIniFile ini;
  ini.Load(path.c_str());
  std::vector<const char*> sections;
  ini.GetSectionNames(sections);
  std::string reading;
  for (const char* section : sections) {
    reading += std::string("[") + section + "]\n";
    char keys[8192];
    ini.GetString(section, nullptr, "", keys, sizeof keys);
    for (const char* key = keys; *key; key += std::strlen(key) + 1) {
      char value[1024];
      ini.GetString(section, key, "", value, sizeof value);
      reading += std::string(key) + "=" + value + "\n";
    }
  }
  return reading;
}

std::string Utf16Le(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

using Entries = std::vector<ProfileEntry>;

bool WriteBatch(const std::string& path, const Entries& entries) {
  ProfileEntryBatch batch(path.c_str());
  for (const ProfileEntry& entry : entries)
    if (!batch.Set(entry.section.c_str(), entry.key.c_str(), entry.value.c_str())) return false;
  return batch.Write();
}

// Files as authors write them, in both encodings: only the entries set change. The
// platform's writer rewrote every line of such files (blanks after "=" and inside brackets
// went, so did empty headers and blank lines) and wrote UTF-16 files as ANSI.
TEST(ProfileEntryBatch, ChangesOnlyTheEntriesItSetsInAnsiAndUtf16Files) {
  const struct {
    const char* name;
    std::string file;
    Entries entries;
    std::string expected;
    std::string reading;  // what the module's reader then finds
  } cases[] = {
      {"ANSI",
       "[DLL1]\r\nSilent= Yes\r\nSource=Binary, Row\r\n\r\n[ DLL2 ]\r\nSource= Local\r\n[]\r\nFunc=F\r\n",
       {{"DLL1", "Source", "BinaryDefered,C:\\t\\a.dll"}, {"ProductCode", "ProductCode", "{P}"}},
       "[DLL1]\r\nSilent= Yes\r\nSource=BinaryDefered,C:\\t\\a.dll\r\n\r\n[ DLL2 ]\r\nSource= Local\r\n[]\r\nFunc=F\r\n"
       "[ProductCode]\r\nProductCode={P}\r\n",
       "[]\nFunc=F\n[ DLL2 ]\nSource= Local\n[DLL1]\nSilent= Yes\nSource=BinaryDefered,C:\\t\\a.dll\n"
       "[ProductCode]\nProductCode={P}\n"},
      {"UTF-16, with a character the ANSI code page lacks",
       Utf16Le(u"; \u4E00\r\n[DLL1]\r\nSilent= Yes\r\nSource=Binary, Row\r\n"),
       {{"DLL1", "Source", "BinaryDefered,C:\\t\\a.dll"}},
       Utf16Le(u"; \u4E00\r\n[DLL1]\r\nSilent= Yes\r\nSource=BinaryDefered,C:\\t\\a.dll\r\n"),
       "[DLL1]\nSilent= Yes\nSource=BinaryDefered,C:\\t\\a.dll\n"},
  };
  ScratchFolder folder;
  for (const auto& c : cases) {
    const std::string path = folder.File("staged.ini");
    WriteFileBytes(path, c.file);
    ASSERT_TRUE(WriteBatch(path, c.entries)) << c.name;
    EXPECT_THAT(ReadFileBytes(path), Eq(c.expected)) << c.name;
    EXPECT_THAT(Reading(path), Eq(c.reading)) << c.name;
  }
  // A missing file is made.
  const std::string fresh = folder.File("fresh.ini");
  ASSERT_TRUE(WriteBatch(fresh, {{"MsiDebugger", "VNMsiDbgINI", "C:\\vn1.tmp"}}));
  EXPECT_THAT(ReadFileBytes(fresh), Eq("[MsiDebugger]\nVNMsiDbgINI=C:\\vn1.tmp\n"));
}

TEST(ProfileEntryBatch, RefusesWhatCannotBeWrittenAndLeavesTheFileAlone) {
  ScratchFolder folder;
  const std::string path = folder.File("staged.ini");
  const std::string file = "[DLL1]\r\nSource=Binary, Row\r\n";
  WriteFileBytes(path, file);
  {
    ProfileEntryBatch batch(path.c_str());
    EXPECT_FALSE(batch.Set("DLL1", "Source", "x\r\n[DLL2]\r\nSource=Local"));
    EXPECT_FALSE(batch.Set("DLL1", "Source", "trailing blank "));
    EXPECT_TRUE(batch.Write());
  }
  EXPECT_THAT(ReadFileBytes(path), Eq(file));

  // Held open without sharing by someone else: neither read nor written.
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  {
    ProfileEntryBatch batch(path.c_str());
    EXPECT_TRUE(batch.Set("DLL1", "Source", "x"));
    EXPECT_FALSE(batch.Write());
  }
  CloseHandle(held);
  EXPECT_THAT(ReadFileBytes(path), Eq(file));
}

// A failure half-way (a module copy that cannot be made) must not lose the entries of the
// copies made before it: clean-up finds them through those entries.
TEST(ProfileEntryBatch, WritesWhatIsPendingWhenAFailurePassesThrough) {
  ScratchFolder folder;
  const std::string path = folder.File("staged.ini");
  WriteFileBytes(path, "[DLL1]\r\nSource=Binary, Row\r\n");
  try {
    ProfileEntryBatch batch(path.c_str());
    batch.Set("DLL1", "Source", "BinaryDefered,C:\\copy.dll");
    throw std::runtime_error("copy failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_THAT(ReadFileBytes(path), Eq("[DLL1]\r\nSource=BinaryDefered,C:\\copy.dll\r\n"));
}

// The staged file lies in a folder that other processes of the user can write: a link they
// put under its name, or under the name of the new file that replaces it, must not lead the
// edit into another file.
TEST(ProfileEntryBatch, ALinkPlantedInAGapOfTheRewriteIsNotWrittenThrough) {
  using Gap = LinkPlanter::Gap;
  const struct {
    const char* name;
    Gap gap;
    bool written;
  } cases[] = {
      {"under the file's name as the new file is created", Gap::kAsTheFileIsCreated, true},
      {"under the file's name right before the rename", Gap::kBeforeTheRename, true},
      {"under the new file's name", Gap::kUnderTheFreshName, true},
      {"under every new name tried", Gap::kUnderEveryFreshName, false},
  };
  const std::string file = "[DLL1]\r\nSource=Binary, Row\r\n";
  const std::string edited = "[DLL1]\r\nSource=BinaryDefered,C:\\t\\a.dll\r\n";
  for (const auto& c : cases) {
    ScratchFolder folder;
    const std::string path = folder.File("staged.ini");
    const std::string document = folder.File("victim-in-temp.txt");
    WriteFileBytes(path, file);
    WriteFileBytes(document, "the user's document");
    std::vector<ProfileEntry> unwritten;
    {
      LinkPlanter files(path, document, c.gap);
      ProfileEntryBatch batch(path.c_str());
      ASSERT_TRUE(batch.Set("DLL1", "Source", "BinaryDefered,C:\\t\\a.dll"));
      EXPECT_THAT(batch.Write(&unwritten), Eq(c.written)) << c.name;
      EXPECT_THAT(files.planted, c.written ? testing::Matcher<int>(Eq(1)) : testing::Gt(1)) << c.name;
    }
    EXPECT_THAT(ReadFileBytes(document), Eq("the user's document")) << c.name;
    if (c.written) {
      EXPECT_THAT(ReadFileBytes(path), Eq(edited)) << c.name;
    } else {
      EXPECT_THAT(unwritten, SizeIs(1)) << c.name;
      // The file under the name is whatever stood there (the planted link stays the user's).
      EXPECT_THAT(ReadFileBytes(path), testing::AnyOf(Eq(file), Eq("the user's document"))) << c.name;
    }
  }
}

// A rewrite that fails half-way leaves the old file as it was and no new file beside it.
TEST(ProfileEntryBatch, AFailedRewriteLeavesTheOldFileAndNothingBesideIt) {
  class FailsRewrite final : public ForwardingFileSystem {
   public:
    bool failWrite = false;
    bool failMove = false;
    BOOL WriteBytes(HANDLE file, const void* data, DWORD count, DWORD* written) override {
      if (!failWrite) return ForwardingFileSystem::WriteBytes(file, data, count, written);
      *written = 0;
      SetLastError(ERROR_DISK_FULL);
      return FALSE;
    }
    BOOL MoveOver(const char* from, const char* to) override {
      if (!failMove) return ForwardingFileSystem::MoveOver(from, to);
      SetLastError(ERROR_SHARING_VIOLATION);
      return FALSE;
    }
  };
  const std::string file = "[DLL1]\r\nSource=Binary, Row\r\n";
  for (bool failWrite : {true, false}) {
    ScratchFolder folder;
    const std::string path = folder.File("staged.ini");
    WriteFileBytes(path, file);
    {
      FailsRewrite files;
      files.failWrite = failWrite;
      files.failMove = !failWrite;
      ProfileEntryBatch batch(path.c_str());
      ASSERT_TRUE(batch.Set("DLL1", "Source", "x"));
      EXPECT_FALSE(batch.Write()) << failWrite;
    }
    EXPECT_THAT(ReadFileBytes(path), Eq(file)) << failWrite;
    EXPECT_THAT(ListFiles(folder.Path()), ElementsAre("staged.ini")) << failWrite;
  }
}

}  // namespace
