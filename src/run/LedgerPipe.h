#pragma once
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "base/KernelHandle.h"
#include "run/TempFileLedger.h"

// What a zelk-run that runs the action as a child tells the zelk-run that started it, one
// line each through a pipe: "+PATH" a file it made, "-PATH" a file it removed or found gone,
// "=N" its answer, the last line of a run that came back. No path holds a line break: no
// file name can.

// The child's end. Each line goes in one write as it happens, so that whenever the process
// ends, the parent knows every file made until then.
class LedgerPipeWriter final : public TempFileLedger::Listener {
 public:
  explicit LedgerPipeWriter(HANDLE pipe) : pipe_(pipe) {}

  void Created(const std::string& path) override { Write('+', path); }
  void Removed(const std::string& path) override { Write('-', path); }
  void Answered(int answer) { Write('=', std::to_string(answer)); }

 private:
  void Write(char kind, const std::string& text);

  OwnedKernelHandle pipe_;
};

// The parent's end: the lines as they come, in pieces of any size. A line that the child's
// end left unfinished counts for nothing.
class LedgerPipeReader {
 public:
  void Feed(const char* bytes, std::size_t count);

  // The files made and not removed since, in the order they were made.
  const std::vector<std::string>& Files() const { return files_; }
  bool Answered() const { return answered_; }
  int Answer() const { return answer_; }

 private:
  void Line(const std::string& line);

  std::string pending_;
  std::vector<std::string> files_;
  bool answered_ = false;
  int answer_ = 0;
};
