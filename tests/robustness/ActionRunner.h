#pragma once
#include <windows.h>
#include <msi.h>

#include <string>
#include <vector>

#include "support/RecordingWindowing.h"
#include "support/TestSession.h"

// A real session on a robustness package and the means to run actions on it the way the
// installer does: the staged description file is written, the export runs, the message
// boxes it would show are recorded.
class ActionRunner {
 public:
  explicit ActionRunner(const std::string& package = "robustness.msi");
  ~ActionRunner();

  MSIHANDLE Session() const { return session.Handle(); }
  // Writes the staged file with the given content and runs the export DLL<number> on it.
  UINT Run(const std::string& staged, int number = 1);
  // The texts of the boxes shown since the last call, which forgets them.
  std::vector<std::string> TakeBoxTexts();
  // The files of the temporary folder other than the staged description file and those
  // that were there when the session had been opened.
  std::vector<std::string> TempFilesBesideStaged() const;
  // Full paths of the modules of this process that were loaded from the temporary folder.
  static std::vector<std::string> ModulesLoadedFromTemp();
  // Lets go of the modules that failed calls kept loaded from the temporary folder, and of
  // the named fixture modules, once the test knows none of their code runs any more; then
  // deletes the copies left behind, as the next start-up does.
  static void ReleaseKeptModules(const std::vector<const char*>& fixtureNames = {});

  TestSession session;
  RecordingWindowing windowing;

 private:
  std::vector<std::string> filesBefore_;
};

// The full path of a fixture module, for "Local" sources.
std::string ModulePath(const char* fileName);
// A section for export DLL<number> with the given Source and Module entries.
std::string Section(const std::string& source, const std::string& module, const std::string& body, int number = 1);
// A section for export DLL<number> whose module is a Binary row of the package.
std::string BinarySection(const char* row, const std::string& body, int number = 1);
// A section for export DLL<number> whose module is a fixture file named by its full path.
std::string LocalSection(const std::string& module, const std::string& body, int number = 1);

// The number of rows that query gives on the session's package; -1 when it does not run.
// The query text is used as it stands, so that a test can show what a pasted item would do.
int CountRows(MSIHANDLE session, const std::string& query);

// Texts of the messages, as the module formats them.
extern const char* const kCalleeProblem;
std::string CorruptedStack(const std::string& function);
