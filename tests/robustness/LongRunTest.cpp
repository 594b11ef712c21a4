// Ten thousand actions in one process on one real session, with Binary sources and string
// arguments, a tenth of them faulting and a tenth failing: what the process holds after the
// first thousand is what it holds after the last.
#include <gmock/gmock.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ActionRunner.h"
#include "ProcessFigures.h"
#include "base/WindowingApi.h"
#include "front/ActionExport.h"
#include "support/StagedFileFixture.h"
#include "support/TestFiles.h"

namespace {

using testing::Eq;
using testing::Le;

constexpr int kActions = 10000;
constexpr int kBatch = 1000;

// Counts the message boxes instead of keeping them, so that the count itself does not grow.
class CountingWindowing final : public WindowingApi {
 public:
  CountingWindowing() : override_(*this) {}
  HWND FindTopWindow(const char* className) override { return Platform().FindTopWindow(className); }
  HWND FindChildWindow(HWND parent, const char* className) override {
    return Platform().FindChildWindow(parent, className);
  }
  int ShowMessageBox(HWND, const char*, const char*, UINT) override {
    ++boxes;
    return IDOK;
  }
  int LoadResourceText(UINT id, char* buffer, int size) override {
    return Platform().LoadResourceText(id, buffer, size);
  }
  BOOL BringToForeground(HWND window) override { return Platform().BringToForeground(window); }
  bool SendMessageWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                         LRESULT& answer) override {
    return Platform().SendMessageWithin(window, message, wParam, lParam, timeoutMs, answer);
  }
  long boxes = 0;

 private:
  Seam<WindowingApi>::Override override_;
};

// Ten sections, one per action of a cycle of ten: seven that extend a text and double a
// cell, one that measures a literal, one whose callee faults, one that names no export.
std::string CycleOfTen() {
  std::string staged;
  for (int n = 0; n < 7; ++n)
    staged += BinarySection("Text",
                            "Func=ExtendText\r\nReturn=[EXTENDED], NUMBER\r\nArg0=inout, [LONGTEXT], STRING\r\n"
                            "Arg1=inout, [LONGCELL], POINTER\r\n",
                            n);
  staged += BinarySection("Text",
                          "Func=TextLength\r\nReturn=[LITERAL], NUMBER\r\nArg0=in, \"a literal of 30 "
                          "characters....\", STRING\r\n",
                          7);
  // A module whose call faulted stays loaded: from a fixed file, the later faults find it
  // loaded and add nothing (every Binary action would pin a copy of its own).
  staged +=
      LocalSection(ModulePath("zelk_robust.dll"), "Func=WriteViolation\r\nArg0=in, \"never read\", STRING\r\n", 8);
  staged += BinarySection("Text", "Func=NoSuchFunction\r\nArg0=in, [LONGTEXT], STRING\r\n", 9);
  return staged;
}

TEST(LongRun, TenThousandActionsHoldNoMoreThanTheFirstThousand) {
  ActionRunner runner;
  CountingWindowing windowing;
  StagedFileFixture staged(runner.Session(), CycleOfTen());

  int wrong = 0;
  std::vector<Figures> afterBatch;
  auto start = std::chrono::steady_clock::now();
  auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  Print("before", Measure(), 0);
  for (int i = 0; i < kActions; ++i) {
    int kind = i % 10;
    // The values come round every hundred actions: the installer keeps something of every
    // distinct property value it was ever given (a loop of MsiSetProperty calls alone shows
    // it), which would hide what the module keeps.
    int round = i % 100;
    std::string text = "run " + std::to_string(round);
    if (kind < 7) {
      runner.session.SetProperty("LONGTEXT", text.c_str());
      runner.session.SetProperty("LONGCELL", std::to_string(round).c_str());
    }
    UINT result = RunActionExport(kind, runner.Session());
    UINT expected = kind < 8 ? 0 : 1603;
    bool right = result == expected;
    if (right && kind < 7)
      right = runner.session.Property("LONGTEXT") == text + "+callee" &&
              runner.session.Property("LONGCELL") == std::to_string(2 * round + 1);
    if (!right && ++wrong <= 10) ADD_FAILURE() << "action " << i << " (DLL" << kind << "): result " << result;
    if ((i + 1) % kBatch == 0) {
      afterBatch.push_back(Measure());
      Print(("after " + std::to_string(i + 1)).c_str(), afterBatch.back(), seconds());
    }
  }
  EXPECT_THAT(wrong, Eq(0));
  EXPECT_THAT(runner.session.Property("LITERAL"), Eq("30"));
  EXPECT_THAT(windowing.boxes, Eq(2 * kActions / 10));

  const Figures& first = afterBatch.front();
  const Figures& last = afterBatch.back();
  std::printf(
      "growth from the first to the last thousand: handles %+ld, MSI handles %+ld, heap %+ld bytes in "
      "%+ld blocks, temp files %+ld\n",
      static_cast<long>(last.handleProbe) - static_cast<long>(first.handleProbe),
      static_cast<long>(last.nextMsiHandle) - static_cast<long>(first.nextMsiHandle),
      static_cast<long>(last.heapBusyBytes) - static_cast<long>(first.heapBusyBytes),
      static_cast<long>(last.heapBusyBlocks) - static_cast<long>(first.heapBusyBlocks),
      static_cast<long>(last.tempFiles) - static_cast<long>(first.tempFiles));

  // One handle or one heap block kept per hundred actions adds 90 between the two; each
  // bound admits a fifth of that (the installer's own blocks come and go by a few).
  constexpr int kLeakPerHundred = (kActions - kBatch) / 100;
  EXPECT_THAT(last.handleProbe, Le(first.handleProbe + kLeakPerHundred / 5));
  EXPECT_THAT(last.nextMsiHandle, Le(first.nextMsiHandle + 2));
  EXPECT_THAT(last.heapBusyBlocks, Le(first.heapBusyBlocks + kLeakPerHundred / 5));
  EXPECT_THAT(last.heapBusyBytes, Le(first.heapBusyBytes + (16u << 10)));
  EXPECT_THAT(last.tempFiles, Eq(first.tempFiles));
  EXPECT_THAT(runner.TempFilesBesideStaged(), testing::IsEmpty());
  ActionRunner::ReleaseKeptModules({"zelk_robust.dll"});
}

}  // namespace
