/*
 * Drives installer actions inside the test process and checks what they leave behind. A run stages
 * a description file, built from the section helpers or given as raw bytes, and hands the session
 * and an export name to the dispatcher. Boxes gather in the recording windowing until they are
 * taken, and temporary files are judged against the listing made at construction.
 */
#include "ActionRunner.h"

#include <msiquery.h>
#include <psapi.h>

#include <algorithm>
#include <cctype>

#include "base/ModuleState.h"
#include "front/Dispatcher.h"
#include "installer/LeftBehindCopies.h"
#include "support/StagedFileFixture.h"
#include "support/TestFiles.h"

namespace {

std::string Lower(std::string text) {
  // Taken as unsigned char because tolower is undefined for negative values other than EOF, which
  // plain char gives for bytes above 0x7F.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

const char* const kCalleeProblem = "The DLL being called encountered a problem. ";

std::string CorruptedStack(const std::string& function) {
  return "The DLL call '" + function +
         "' caused a corrupted stack, make sure you have correct number of parameters and the function "
         "uses standard calling convention.";
}

ActionRunner::ActionRunner(const std::string& package) : session(package) {
  // The session member is already open here, so files its opening created count as present before.
  ResetSilentForTests();
  filesBefore_ = ListFiles(TempFolder());
}

ActionRunner::~ActionRunner() { ResetSilentForTests(); }

UINT ActionRunner::Run(const std::string& staged, int number) {
  // Lives until the dispatcher has returned, so the staged file is in place for the whole action.
  StagedFileFixture file(session.Handle(), staged);
  return DispatchAction(session.Handle(), ("DLL" + std::to_string(number)).c_str());
}

std::vector<std::string> ActionRunner::TakeBoxTexts() {
  std::vector<std::string> texts;
  for (const auto& box : windowing.boxes) texts.push_back(box.text);
  windowing.boxes.clear();
  return texts;
}

std::vector<std::string> ActionRunner::TempFilesBesideStaged() const {
  std::string staged = StagedFileFixture::PathFor(session.Handle());
  std::string stagedName = Lower(staged.substr(staged.rfind('\\') + 1));
  std::vector<std::string> files;
  for (const std::string& name : ListFiles(TempFolder()))
    if (Lower(name) != stagedName && std::find(filesBefore_.begin(), filesBefore_.end(), name) == filesBefore_.end())
      files.push_back(name);
  return files;
}

std::vector<std::string> ActionRunner::ModulesLoadedFromTemp() {
  HMODULE modules[1024];
  DWORD needed = 0;
  EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &needed);
  std::string temp = Lower(TempFolder());
  std::vector<std::string> found;
  // EnumProcessModules reports the bytes it needs even when the array is too small, hence the
  // second bound.
  for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 1024; ++i) {
    char path[MAX_PATH + 1] = "";
    GetModuleFileNameA(modules[i], path, sizeof path);
    // rfind from position 0 can match at the start alone, so this is a prefix test.
    if (Lower(path).rfind(temp, 0) == 0) found.push_back(path);
  }
  return found;
}

void ActionRunner::ReleaseKeptModules(const std::vector<const char*>& fixtureNames) {
  // GetModuleHandleA adds no reference, so each pass drops one until the module is unloaded;
  // Windows refuses to delete a file still mapped as an image, so the copies go last.
  for (const std::string& path : ModulesLoadedFromTemp())
    while (HMODULE kept = GetModuleHandleA(path.c_str())) FreeLibrary(kept);
  for (const char* name : fixtureNames)
    while (HMODULE kept = GetModuleHandleA(name)) FreeLibrary(kept);
  DeleteLeftBehindCopies();
}

std::string ModulePath(const char* fileName) { return FixturePath(fileName); }

std::string Section(const std::string& source, const std::string& module, const std::string& body, int number) {
  // The body follows the Source line directly: number 2 with source Local gives [DLL2], Module=,
  // Source=Local, then the body.
  return "[DLL" + std::to_string(number) + "]\r\nModule=" + module + "\r\nSource=" + source + "\r\n" + body;
}

std::string BinarySection(const char* row, const std::string& body, int number) {
  return Section(std::string("Binary, ") + row, "", body, number);
}

std::string LocalSection(const std::string& module, const std::string& body, int number) {
  return Section("Local", module, body, number);
}

int CountRows(MSIHANDLE session, const std::string& query) {
  MSIHANDLE database = MsiGetActiveDatabase(session);
  MSIHANDLE view = 0;
  // Stays -1 unless both open and execute succeed, so a failed query differs from an empty result,
  // 0.
  int rows = -1;
  if (MsiDatabaseOpenViewA(database, query.c_str(), &view) == ERROR_SUCCESS &&
      MsiViewExecute(view, 0) == ERROR_SUCCESS) {
    rows = 0;
    MSIHANDLE record = 0;
    while (MsiViewFetch(view, &record) == ERROR_SUCCESS) {
      ++rows;
      MsiCloseHandle(record);
    }
  }
  if (view) MsiCloseHandle(view);
  MsiCloseHandle(database);
  return rows;
}
