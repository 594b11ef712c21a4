// The built module loaded and freed two thousand times in one process, as Wine's installer
// loads and frees it once per action: what the compiler's runtime inside it takes at a load
// (thread-local slots, events, semaphores, memory) must go back at the unload, or a long
// installation runs out of them and the process aborts part way through.
#include <gtest/gtest.h>

#include <windows.h>
#include <msi.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "ProcessFigures.h"
#include "stage/SessionDescription.h"
#include "support/StagedFileFixture.h"
#include "support/TestSession.h"

namespace {

constexpr int kLoads = 2000;
// Figures are taken this often, so that a leak shows with the number of loads it took
// rather than as an abort once the process has run out.
constexpr int kCheckEvery = 250;
// Wine's own bookkeeping moves a little while a process runs; a leak of one handle (or of a
// block of memory) per load is far beyond it.
constexpr DWORD kHandleAllowance = 16;
constexpr DWORD kTlsAllowance = 2;
constexpr SIZE_T kHeapAllowance = 64 * 1024;

using ActionExport = UINT(__stdcall*)(MSIHANDLE);

// DLL0 calls a function that never fails; DLL1 names an export that kernel32 does not have,
// and the action fails by a thrown failure record.
const char kStaged[] =
    "[DLL0]\r\nSilent=Yes\r\nSource=Local\r\nModule=kernel32.dll\r\nFunc=GetTickCount\r\n\r\n"
    "[DLL1]\r\nSilent=Yes\r\nSource=Local\r\nModule=kernel32.dll\r\nFunc=NoSuchExportOfKernel32\r\n\r\n";

// What each load does between LoadLibrary and FreeLibrary besides resolving the exports:
// nothing, or every tenth time an action on a real session (actions cost milliseconds each).
struct LoadKind {
  const char* name;
  const char* action;  // the export to run, or null
  UINT expected;
};
constexpr int kActionEvery = 10;

void PrintTo(const LoadKind& kind, std::ostream* out) { *out << kind.name; }

const LoadKind kKinds[] = {
    {"ResolveOnly", nullptr, 0},
    {"SucceedingAction", "DLL0", ERROR_SUCCESS},
    // The runtime's exception path is taken and left at every such load.
    {"FailingAction", "DLL1", ERROR_INSTALL_FAILURE},
};

// The lowest free thread-local slot: a slot leaked per load pushes it up, and once they are
// all gone TlsAlloc fails.
DWORD LowestFreeTlsSlot() {
  DWORD slot = TlsAlloc();
  if (slot != TLS_OUT_OF_INDEXES) TlsFree(slot);
  return slot;
}

ActionExport Export(HMODULE module, const char* name) {
  auto entry = reinterpret_cast<ActionExport>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  EXPECT_NE(entry, nullptr) << name;
  return entry;
}

class LoadAndFree : public testing::TestWithParam<LoadKind> {
 protected:
  LoadAndFree() : session_("robustness.msi") { staged_.emplace(session_.Handle(), kStaged); }

  void Cycle(int n) {
    HMODULE module = LoadLibraryA(ZELK_DLL_PATH);
    ASSERT_NE(module, nullptr) << "load " << n << ": error " << GetLastError();
    ASSERT_NE(GetProcAddress(module, "ZelkStartup"), nullptr);
    ASSERT_NE(GetProcAddress(module, "DLL1000"), nullptr);
    const LoadKind& kind = GetParam();
    if (kind.action && n % kActionEvery == 0) {
      EXPECT_EQ(Export(module, kind.action)(session_.Handle()), kind.expected) << "load " << n;
      // As an installation ends: the module keeps itself loaded from the second action of a
      // process to clean-up, which deletes the staged file too.
      EXPECT_EQ(Export(module, "ZelkCleanup")(session_.Handle()), 0u) << "load " << n;
      // The next round is another installation: clean-up's mark that its session is over goes
      // with the session.
      session_.SetProperty(kSessionDescriptionProperty, "");
      staged_.reset();
      staged_.emplace(session_.Handle(), kStaged);
    }
    ASSERT_TRUE(FreeLibrary(module)) << "load " << n;
    // Each load must be a load of its own, as the installer's are: a module that kept itself
    // loaded would make the loop measure nothing.
    ASSERT_EQ(GetModuleHandleA(ZELK_DLL_PATH), nullptr) << "load " << n << " left the module loaded";
  }

  TestSession session_;
  std::optional<StagedFileFixture> staged_;
};

TEST_P(LoadAndFree, TwoThousandLoadsLeaveThreadSlotsHandlesAndHeapAsTheyWere) {
  // The first loads and actions make what the process makes once (the loader's and the
  // installer's own state); they are not counted.
  for (int n = 0; n < 2 * kActionEvery; ++n) {
    Cycle(n);
    if (HasFatalFailure()) return;
  }
  const Figures before = Measure();
  const DWORD slotBefore = LowestFreeTlsSlot();
  ASSERT_NE(slotBefore, TLS_OUT_OF_INDEXES);
  Print("after the first loads", before, 0);

  auto start = std::chrono::steady_clock::now();
  Figures now = before;
  int loads = 0;
  for (int n = 1; n <= kLoads; ++n) {
    Cycle(n);
    if (HasFatalFailure()) return;
    loads = n;
    if (n % kCheckEvery != 0) continue;
    now = Measure();
    Print(("after " + std::to_string(n) + " loads").c_str(), now,
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    const DWORD slot = LowestFreeTlsSlot();
    if (slot == TLS_OUT_OF_INDEXES || slot > slotBefore + kTlsAllowance) {
      ADD_FAILURE() << "thread-local slots taken by " << n << " loads: the lowest free one was " << slotBefore
                    << ", now " << (slot == TLS_OUT_OF_INDEXES ? std::string("none") : std::to_string(slot));
      // A slot per load ends the process within some 1,100 loads: stop here, so that the
      // handles are still compared.
      break;
    }
  }
  EXPECT_LE(now.handleProbe, before.handleProbe + kHandleAllowance) << "handles taken by " << loads << " loads";
  EXPECT_LE(now.heapBusyBytes, before.heapBusyBytes + kHeapAllowance) << "heap taken by " << loads << " loads";
}

INSTANTIATE_TEST_SUITE_P(Kinds, LoadAndFree, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<LoadKind>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Under the installer each action loads the module from the same file and frees it: from the
// second export of the process that finds itself loaded from the file of an earlier one, the
// module stays loaded, until clean-up gives its reference back.
TEST(ModuleHold, ActionsKeepTheModuleLoadedFromTheSecondOneToCleanup) {
  TestSession session("robustness.msi");
  std::optional<StagedFileFixture> staged;
  staged.emplace(session.Handle(), kStaged);
  struct Step {
    const char* exportName;
    UINT expected;
    bool loadedAfterwards;
  };
  const Step steps[] = {
      {"DLL0", ERROR_SUCCESS, false},  // the first notes its file only
      {"DLL0", ERROR_SUCCESS, true},
      {"DLL0", ERROR_SUCCESS, true},
      // A failure most often ends the installation: the module goes, and forgets its file.
      {"DLL1", ERROR_INSTALL_FAILURE, false},
      {"DLL0", ERROR_SUCCESS, false},
      {"DLL0", ERROR_SUCCESS, true},
      {"ZelkCleanup", ERROR_SUCCESS, false},  // which deletes the staged file
      // The next installation: its start-up notes the file (the test's description takes the
      // place of the package's again), and its first action holds.
      {"ZelkStartup", ERROR_SUCCESS, false},
      {"DLL0", ERROR_SUCCESS, true},
      {"ZelkCleanup", ERROR_SUCCESS, false},
  };
  for (const Step& step : steps) {
    HMODULE module = LoadLibraryA(ZELK_DLL_PATH);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(Export(module, step.exportName)(session.Handle()), step.expected) << step.exportName;
    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleA(ZELK_DLL_PATH) != nullptr, step.loadedAfterwards) << step.exportName;
    if (std::string(step.exportName) != "DLL0") {
      session.SetProperty("ZelkSessionDescription", "");
      staged.reset();
      staged.emplace(session.Handle(), kStaged);
    }
  }
  // Whatever the steps left, the module goes.
  while (HMODULE left = GetModuleHandleA(ZELK_DLL_PATH)) FreeLibrary(left);
}

}  // namespace

namespace {

// An installation's actions, as the installer runs them: each loads and frees the module,
// which holds itself from the second; half of them fail by a thrown failure record (a failed
// action gives the hold back, and the next one takes it again). What the process holds stays
// as it was after the first actions.
TEST(ActionsOfAnInstallation, FiveHundredActionsLeaveHandlesAndHeapAsTheyWere) {
  constexpr int kActions = 500;
  TestSession session("robustness.msi");
  StagedFileFixture staged(session.Handle(), kStaged);
  auto runAction = [&](int n) {
    HMODULE module = LoadLibraryA(ZELK_DLL_PATH);
    ASSERT_NE(module, nullptr);
    const bool fails = n % 2 == 1;
    EXPECT_EQ(Export(module, fails ? "DLL1" : "DLL0")(session.Handle()),
              static_cast<UINT>(fails ? ERROR_INSTALL_FAILURE : ERROR_SUCCESS))
        << "action " << n;
    ASSERT_TRUE(FreeLibrary(module));
  };
  for (int n = 0; n < 20; ++n) {
    runAction(n);
    if (HasFatalFailure()) return;
  }
  const Figures before = Measure();
  Print("after the first actions", before, 0);
  for (int n = 0; n < kActions; ++n) {
    runAction(n);
    if (HasFatalFailure()) return;
  }
  const Figures after = Measure();
  Print(("after " + std::to_string(kActions) + " more").c_str(), after, 0);
  EXPECT_LE(after.handleProbe, before.handleProbe + kHandleAllowance);
  EXPECT_LE(after.heapBusyBytes, before.heapBusyBytes + kHeapAllowance);
  EXPECT_LE(after.nextMsiHandle, before.nextMsiHandle + 2) << "installer handles left open";

  HMODULE module = LoadLibraryA(ZELK_DLL_PATH);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(Export(module, "ZelkCleanup")(session.Handle()), 0u);
  FreeLibrary(module);
  EXPECT_EQ(GetModuleHandleA(ZELK_DLL_PATH), nullptr);
}

}  // namespace
