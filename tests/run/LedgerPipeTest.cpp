// The parent's reading of what its child zelk-run tells it: files made and removed, and the
// answer, in pieces as the pipe gives them.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "run/LedgerPipe.h"

namespace {

using testing::ElementsAreArray;

struct ReaderCase {
  const char* name;
  std::vector<std::string> pieces;  // as the pipe gives them
  std::vector<std::string> files;   // listed at the end
  bool answered;
  int answer;
};

TEST(LedgerPipeReader, ListsTheFilesMadeAndNotRemovedAndTheAnswer) {
  const ReaderCase cases[] = {
      {"made, one removed, answered",
       {"+C:\\t\\a.ini\n+C:\\t\\_vn1.tmp\n-C:\\t\\a.ini\n=0\n"},
       {"C:\\t\\_vn1.tmp"},
       true,
       0},
      {"lines split anywhere",
       {"+C:\\t\\a", ".ini\n+C:", "\\t\\b.tmp\n=16", "03\n"},
       {"C:\\t\\a.ini", "C:\\t\\b.tmp"},
       true,
       1603},
      // The child ended in the middle of a line: that line names no file and no answer.
      {"unfinished lines", {"+C:\\t\\a.ini\n+C:\\t\\b", ""}, {"C:\\t\\a.ini"}, false, 0},
      {"unfinished answer", {"+C:\\t\\a.ini\n=16"}, {"C:\\t\\a.ini"}, false, 0},
      // Windows names: a removal in other letter case removes it; a file made twice is one.
      {"letter case", {"+C:\\T\\A.INI\n+c:\\t\\a.ini\n+C:\\t\\b.tmp\n-c:\\t\\B.TMP\n"}, {"C:\\T\\A.INI"}, false, 0},
      // A name made again after its removal is the run's own again.
      {"made again", {"+C:\\t\\a.ini\n-C:\\t\\a.ini\n+C:\\t\\a.ini\n"}, {"C:\\t\\a.ini"}, false, 0},
      {"no process ever wrote", {}, {}, false, 0},
      {"lines of no kind", {"\n?\nC:\\t\\a.ini\n=x\n"}, {}, false, 0},
  };
  for (const ReaderCase& c : cases) {
    LedgerPipeReader reader;
    for (const std::string& piece : c.pieces) reader.Feed(piece.data(), piece.size());
    EXPECT_THAT(reader.Files(), ElementsAreArray(c.files)) << c.name;
    EXPECT_EQ(reader.Answered(), c.answered) << c.name;
    if (c.answered) {
      EXPECT_EQ(reader.Answer(), c.answer) << c.name;
    }
  }
}

}  // namespace
