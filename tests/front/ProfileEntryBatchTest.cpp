#include <gmock/gmock.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "front/ProfileEntryBatch.h"
#include "ini/IniFile.h"
#include "support/ForwardingFileSystem.h"
#include "support/TestFiles.h"

namespace {

using testing::Eq;

// Counts the entries that went to the platform's writer.
class CountingFileSystem final : public ForwardingFileSystem {
 public:
  int profileWrites = 0;
  BOOL WriteProfileEntry(const char* section, const char* key, const char* value, const char* path) override {
    ++profileWrites;
    return ForwardingFileSystem::WriteProfileEntry(section, key, value, path);
  }
};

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

using Entries = std::vector<ProfileEntry>;

void WriteBatch(const std::string& path, const Entries& entries) {
  ProfileEntryBatch batch(path.c_str());
  for (const ProfileEntry& entry : entries) batch.Set(entry.section.c_str(), entry.key.c_str(), entry.value.c_str());
  batch.Write();
}

struct EditCase {
  const char* name;
  std::string file;
  Entries entries;
  std::string expected;  // the file after the batch, byte for byte
};

// Start-up's kinds of entries on files as authors write them: the batch edits them in
// place, and the reader then sees what it sees after the platform's writer did the same.
TEST(ProfileEntryBatch, EditsPlainFilesAsThePlatformWriterWouldForTheReader) {
  const EditCase cases[] = {
      {"value replaced in its line, the rest kept byte for byte",
       "; staged\r\n[DLL1]\r\nModule=a.dll\r\nSource=Binary, Row\r\nFunc=F\r\n\r\n[DLL2]\r\nSource=Local\r\n",
       {{"DLL1", "Source", "BinaryDefered,C:\\t\\a.dll"}},
       "; staged\r\n[DLL1]\r\nModule=a.dll\r\nSource=BinaryDefered,C:\\t\\a.dll\r\nFunc=F\r\n\r\n[DLL2]\r\nSource=Local\r\n"},
      {"names matched without letter case, the file's spelling kept",
       "[dll1]\r\n  source  =Binary, Row  \r\n",
       {{"DLL1", "Source", "BinaryDefered,x"}},
       "[dll1]\r\n  source  =BinaryDefered,x\r\n"},
      {"new key at the end of its section, before the next header",
       "[DLL1]\r\nSource=Local\r\n\r\n[DLL2]\r\nSource=Local\r\n",
       {{"DLL1", "Extra", "1"}},
       "[DLL1]\r\nSource=Local\r\n\r\nExtra=1\r\n[DLL2]\r\nSource=Local\r\n"},
      {"new sections at the end in the order of their first entry; the last value wins",
       "[DLL1]\r\nSource=Local\r\n",
       {{"FileComponent", "FileB", "{B}"}, {"ProductCode", "ProductCode", "{P}"}, {"FileComponent", "FileA", ""},
        {"filecomponent", "FILEB", "{B2}"}},
       "[DLL1]\r\nSource=Local\r\n[FileComponent]\r\nFileB={B2}\r\nFileA=\r\n[ProductCode]\r\nProductCode={P}\r\n"},
      {"a file of LF line ends gets LF line ends",
       "[DLL1]\nSource=Binary, Row\n",
       {{"DLL1", "Source", "BinaryDefered,x"}, {"MsiDebugger", "VNMsiDbgINI", "C:\\vn1.tmp"}},
       "[DLL1]\nSource=BinaryDefered,x\n[MsiDebugger]\nVNMsiDbgINI=C:\\vn1.tmp\n"},
      {"a last line without line end is ended first",
       "[DLL1]\r\nSource=Local",
       {{"DLL1", "Func", "F"}},
       "[DLL1]\r\nSource=Local\r\nFunc=F\r\n"},
      {"an empty file",
       "",
       {{"ProductCode", "ProductCode", "{P}"}},
       "[ProductCode]\nProductCode={P}\n"},
      {"entries before the first header and comments stay where they are",
       "Source=stray\r\n[DLL1]\r\n;Source=old\r\nSource=Local\r\n",
       {{"DLL1", "Source", "BinaryDefered,y"}},
       "Source=stray\r\n[DLL1]\r\n;Source=old\r\nSource=BinaryDefered,y\r\n"},
  };
  ScratchFolder folder;
  for (const EditCase& c : cases) {
    const std::string ours = folder.File("ours.ini");
    const std::string platform = folder.File("platform.ini");
    WriteFileBytes(ours, c.file);
    WriteFileBytes(platform, c.file);
    {
      CountingFileSystem files;
      WriteBatch(ours, c.entries);
      EXPECT_THAT(files.profileWrites, Eq(0)) << c.name;
    }
    for (const ProfileEntry& entry : c.entries)
      WritePrivateProfileStringA(entry.section.c_str(), entry.key.c_str(), entry.value.c_str(), platform.c_str());
    EXPECT_THAT(ReadFileBytes(ours), Eq(c.expected)) << c.name;
    EXPECT_THAT(Reading(ours), Eq(Reading(platform))) << c.name;
  }
}

// Files in which writers differ, or which the reader reads otherwise than they look: every
// entry goes to the platform's writer, in order, as it did before batches.
TEST(ProfileEntryBatch, LeavesFilesThatWritersReadDifferentlyToThePlatformWriter) {
  const struct {
    const char* name;
    std::string file;
    Entries entries;
  } cases[] = {
      {"section given twice", "[DLL1]\r\nSource=a\r\n[dll1]\r\nSource=b\r\n", {{"DLL1", "Source", "x"}}},
      {"key given twice", "[DLL1]\r\nSource=a\r\nSOURCE=b\r\n", {{"DLL1", "Source", "x"}}},
      {"blanks inside the brackets", "[ DLL1 ]\r\nSource=a\r\n", {{"DLL1", "Source", "x"}}},
      {"text after the header", "[DLL1] ; note\r\nSource=a\r\n", {{"DLL2", "Source", "x"}}},
      {"blank after the equals sign", "[DLL1]\r\nSilent= Yes\r\n", {{"DLL1", "Source", "x"}}},
      {"LF and CR LF line ends", "[DLL1]\nSource=a\r\n", {{"DLL1", "Source", "x"}}},
      {"LF after the last CR LF", "[DLL1]\r\nSource=a\nFunc=b\n", {{"DLL1", "Source", "x"}}},
      {"UTF-16", std::string("\xFF\xFE[\0D\0]\0\r\0\n\0", 12), {{"D", "Source", "x"}}},
      {"a line end in the value", "[DLL1]\r\n", {{"DLL1", "Source", "x\r\ny"}}},
      {"a bracket in a new section's name", "[DLL1]\r\n", {{"A]B", "k", "v"}}},
  };
  ScratchFolder folder;
  for (const auto& c : cases) {
    const std::string path = folder.File("fallback.ini");
    WriteFileBytes(path, c.file);
    CountingFileSystem files;
    WriteBatch(path, c.entries);
    EXPECT_THAT(files.profileWrites, Eq(static_cast<int>(c.entries.size()))) << c.name;
  }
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

}  // namespace
