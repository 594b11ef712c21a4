#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "ini/IniCodePage.h"
#include "ini/ProfileTextEdit.h"

namespace {

using testing::Eq;

using Entries = std::vector<ProfileEntry>;

struct EditCase {
  const char* name;
  std::string text;
  Entries entries;
  std::string expected;  // the text after the edit, byte for byte
};

std::string Edited(const IniCodePage& page, const std::string& text, const Entries& entries) {
  std::string edited = "untouched";
  EXPECT_TRUE(EditProfileText(page, text, entries, edited));
  return edited;
}

// Texts as authors write them: only the entries set change, every other byte stays, and
// each change lands where the reader takes that entry from.
TEST(ProfileTextEdit, ChangesOnlyTheEntriesItSetsWhereTheReaderReadsThem) {
  const EditCase cases[] = {
      {"blanks after the equals sign and inside brackets, an empty header, blank lines",
       "; staged\r\n[DLL1]\r\nSilent= Yes\r\nSource=Binary, Row\r\n\r\n\r\n[ DLL2 ]\r\nSource= Local\r\n[]\r\n"
       "Func=F\r\n",
       {{"DLL1", "Source", "BinaryDefered,C:\\t\\a.dll"}},
       "; staged\r\n[DLL1]\r\nSilent= Yes\r\nSource=BinaryDefered,C:\\t\\a.dll\r\n\r\n\r\n[ DLL2 ]\r\n"
       "Source= Local\r\n[]\r\nFunc=F\r\n"},
      {"a repeated section: the reader keeps the keys of its last block",
       "[DLL3]\r\nSource=Binary, Old\r\nFunc=A\r\n[DLL4]\r\nSource=Local\r\n[dll3]\r\nModule=m.dll\r\n"
       "Source=Binary, Row\r\n[DLL5]\r\n",
       {{"DLL3", "Source", "BinaryDefered,C:\\m.dll"}, {"DLL3", "Func", "B"}},
       "[DLL3]\r\nSource=Binary, Old\r\nFunc=A\r\n[DLL4]\r\nSource=Local\r\n[dll3]\r\nModule=m.dll\r\n"
       "Source=BinaryDefered,C:\\m.dll\r\nFunc=B\r\n[DLL5]\r\n"},
      {"a repeated key: the reader keeps its last value",
       "[DLL1]\r\nSource=a\r\nSOURCE = b  \r\nFunc=F\r\n",
       {{"DLL1", "Source", "c"}},
       "[DLL1]\r\nSource=a\r\nSOURCE =c  \r\nFunc=F\r\n"},
      {"names matched without letter case, the file's spelling kept",
       "[dll1]\r\n  source  =Binary, Row  \r\n",
       {{"DLL1", "Source", "BinaryDefered,x"}},
       "[dll1]\r\n  source  =BinaryDefered,x  \r\n"},
      {"a new key at the end of its block, after its blank lines, before the next header",
       "[DLL1]\r\nSource=Local\r\n\r\n[DLL2]\r\nSource=Local\r\n",
       {{"DLL1", "Extra", "1"}},
       "[DLL1]\r\nSource=Local\r\n\r\nExtra=1\r\n[DLL2]\r\nSource=Local\r\n"},
      {"new sections at the end in the order of their first entry; the last value wins",
       "[DLL1]\r\nSource=Local\r\n",
       {{"FileComponent", "FileB", "{B}"},
        {"ProductCode", "ProductCode", "{P}"},
        {"FileComponent", "FileA", ""},
        {"filecomponent", "FILEB", "{B2}"}},
       "[DLL1]\r\nSource=Local\r\n[FileComponent]\r\nFileB={B2}\r\nFileA=\r\n[ProductCode]\r\nProductCode={P}\r\n"},
      {"a section named only by a header that opens nothing is new",
       "[" + std::string(260, 's') + "]\r\nSource=x\r\n",
       {{std::string(259, 's'), "Source", "y"}},
       "[" + std::string(260, 's') + "]\r\nSource=x\r\n[" + std::string(259, 's') + "]\r\nSource=y\r\n"},
      {"a key of the block before a header that opens nothing goes before that header",
       "[DLL1]\r\nSource=a\r\n[" + std::string(260, 's') + "]\r\nFunc=x\r\n",
       {{"DLL1", "Func", "F"}},
       "[DLL1]\r\nSource=a\r\nFunc=F\r\n[" + std::string(260, 's') + "]\r\nFunc=x\r\n"},
      {"entries before the first header and comments stay where they are",
       "Source=stray\r\n[DLL1]\r\n;Source=old\r\nSource=Local\r\n",
       {{"DLL1", "Source", "BinaryDefered,y"}},
       "Source=stray\r\n[DLL1]\r\n;Source=old\r\nSource=BinaryDefered,y\r\n"},
      {"a value kept from its blanks to its line end; an empty value filled",
       "[DLL1]\r\nSource=\r\nFunc= \t\r\n",
       {{"DLL1", "Source", "s"}, {"DLL1", "Func", " f"}},
       "[DLL1]\r\nSource=s\r\nFunc= f \t\r\n"},
  };
  for (const EditCase& c : cases)
    EXPECT_THAT(Edited(IniCodePage::SingleByte(), c.text, c.entries), Eq(c.expected)) << c.name;
}

// New lines end as the reader splits lines at their place: CR LF while a CR LF is left
// further on, LF alone after the last one, so that no old line joins another.
TEST(ProfileTextEdit, NewLinesEndAsTheReaderSplitsLinesThere) {
  const EditCase cases[] = {
      {"LF line ends",
       "[DLL1]\nSource=Binary, Row\n",
       {{"DLL1", "Source", "BinaryDefered,x"}, {"MsiDebugger", "VNMsiDbgINI", "C:\\vn1.tmp"}},
       "[DLL1]\nSource=BinaryDefered,x\n[MsiDebugger]\nVNMsiDbgINI=C:\\vn1.tmp\n"},
      {"a last line without line end is ended first",
       "[DLL1]\r\nSource=Local",
       {{"DLL1", "Func", "F"}},
       "[DLL1]\r\nSource=Local\r\nFunc=F\r\n"},
      {"a last line ending in CR gets its LF",
       "[DLL1]\r\nSource=Local\r",
       {{"P", "K", "v"}},
       "[DLL1]\r\nSource=Local\r\n[P]\r\nK=v\r\n"},
      {"an empty text", "", {{"ProductCode", "ProductCode", "{P}"}}, "[ProductCode]\nProductCode={P}\n"},
      {"LF lines after the last CR LF: an LF, not a CR LF that would join them",
       "[DLL1]\r\nA=1\nB=2\n",
       {{"DLL1", "C", "3"}},
       "[DLL1]\r\nA=1\nB=2\nC=3\n"},
      {"before a CR LF further on: a CR LF, in which an LF inside a line stays",
       "[DLL1]\nA=1\r\n[DLL2]\r\n",
       {{"DLL1", "C", "3"}},
       "[DLL1]\nA=1\r\nC=3\r\n[DLL2]\r\n"},
      {"right after the last CR LF",
       "[DLL1]\r\nA=1\r\n[DLL2]\nB=2\n",
       {{"DLL1", "C", "3"}},
       "[DLL1]\r\nA=1\r\nC=3\r\n[DLL2]\nB=2\n"},
  };
  for (const EditCase& c : cases)
    EXPECT_THAT(Edited(IniCodePage::SingleByte(), c.text, c.entries), Eq(c.expected)) << c.name;
}

// In a double-byte code page a trail byte is never a delimiter: "\x95\x5C" (a character
// whose trail byte is a backslash) and "\x81\x5D" (trail "]") are parts of names and values.
TEST(ProfileTextEdit, DoubleByteTrailBytesAreNoDelimiters) {
  const IniCodePage& shiftJis = *IniCodePage::DoubleByte(932);
  const EditCase cases[] = {
      {"a header with a trail byte \"]\"",
       "[A\x81]]\r\nSource=Local\r\n",
       {{"A\x81]", "Source", "x"}},
       "[A\x81]]\r\nSource=x\r\n"},
      {"a key with a trail byte \"=\" and a value of double-byte characters",
       "[D]\r\n\x81\x3D=a\r\n",
       {{"D", "\x81\x3D", "\x95\x5C\x8E\xA6.dll"}},
       "[D]\r\n\x81\x3D=\x95\x5C\x8E\xA6.dll\r\n"},
      {"a last line ending in a lead byte, whose line end the reader never finds: new lines go before it",
       "[D]\r\nK=1\r\nx=\x81",
       {{"P", "K", "v"}},
       "[D]\r\nK=1\r\n[P]\r\nK=v\r\nx=\x81"},
      {"full-width capitals match their small forms",
       "[\x82\x60]\r\nK=1\r\n",
       {{"\x82\x81", "K", "2"}},
       "[\x82\x60]\r\nK=2\r\n"},
  };
  for (const EditCase& c : cases) EXPECT_THAT(Edited(shiftJis, c.text, c.entries), Eq(c.expected)) << c.name;
}

// What no line can hold so that the reader reads it back: refused, and nothing is planned.
TEST(ProfileTextEdit, RefusesEntriesNoLineCanHold) {
  const IniCodePage& shiftJis = *IniCodePage::DoubleByte(932);
  const struct {
    const char* name;
    const IniCodePage& page;
    ProfileEntry entry;
  } cases[] = {
      {"a line end in the value", IniCodePage::SingleByte(), {"DLL1", "Source", "x\r\n[DLL2]"}},
      {"an LF in the value", IniCodePage::SingleByte(), {"DLL1", "Source", "x\ny=z"}},
      {"a blank at the end of the value", IniCodePage::SingleByte(), {"DLL1", "Source", "x "}},
      {"an equals sign in the key", IniCodePage::SingleByte(), {"DLL1", "A=B", "x"}},
      {"a blank around the key", IniCodePage::SingleByte(), {"DLL1", " Source", "x"}},
      {"a key that reads as a comment", IniCodePage::SingleByte(), {"DLL1", ";Source", "x"}},
      {"a key that reads as a header", IniCodePage::SingleByte(), {"DLL1", "[Source", "x]"}},
      {"a bracket in the section name", IniCodePage::SingleByte(), {"A]B", "k", "v"}},
      {"a section name longer than the reader keeps", IniCodePage::SingleByte(), {std::string(260, 's'), "k", "v"}},
      {"a zero byte", IniCodePage::SingleByte(), {"DLL1", "k", std::string("a\0b", 3)}},
      {"a lead byte at the end of a value", shiftJis, {"DLL1", "k", "a\x81"}},
      {"a lead byte at the end of a key", shiftJis, {"DLL1", "k\x95", "v"}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(CanRepresentProfileEntry(c.page, c.entry)) << c.name;
    std::vector<TextSplice> splices{{0, 0, "x"}};
    EXPECT_FALSE(PlanProfileEdit(c.page, "[DLL1]\r\n", {{"DLL1", "Func", "F"}, c.entry}, splices)) << c.name;
    EXPECT_TRUE(splices.empty()) << c.name;
  }
  // A trail byte "]" in a double-byte section name is no bracket.
  EXPECT_TRUE(CanRepresentProfileEntry(shiftJis, {"A\x81]", "k\x81\x3D", "a\x81\x5C"}));
}

}  // namespace
