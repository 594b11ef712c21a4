// Whole actions on generated description files: the real DLL1 export on a real session, against
// a module whose functions are harmless whatever they are given. Every action ends with 0 or
// 1603, a 1603 with a line that says why, never with a crash, a hang or a message box (the
// silent flag is set); a well-formed call succeeds and writes its result. The cases run twice,
// and the second round leaves the process holding no more than the first: the installer keeps
// something of every distinct property value it is given, which the first round has seen all of.
// STRUCT arguments and their layout sections are among what is generated; the properties that
// well-formed layouts read are set first. ZELK_ACTION_FUZZ_CASES sets the number of cases and
// ZELK_ACTION_FUZZ_SEED the first seed (scripts/fuzz.sh runs many more).
#include <gmock/gmock.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ActionRunner.h"
#include "DescriptionGenerator.h"
#include "LayoutGenerator.h"
#include "ProcessFigures.h"
#include "base/ModuleState.h"
#include "support/ForwardingInstaller.h"
#include "support/TestFiles.h"

namespace {

using testing::Le;

std::uint32_t FromEnvironment(const char* name, std::uint32_t fallback) {
  const char* text = std::getenv(name);
  return text && *text ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

// Bytes as a C string literal, for a failure message that can be pasted into a kept case.
std::string Escaped(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    char piece[8];
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      text += static_cast<char>(c);
    } else {
      std::snprintf(piece, sizeof piece, "\\x%02X", c);
      text += piece;
    }
  }
  return text;
}

// How far the actions of a round got with structures: a layout read and a structure built
// (its log line), and a call made with one.
struct StructureTally {
  int refused = 0;
  int built = 0;
  int called = 0;
};

void Count(const ForwardingInstaller& installer, UINT result, StructureTally& tally) {
  bool built = false, refused = false;
  for (const std::string& line : installer.infoMessages) {
    built = built || line.find(" STRUCT [") != std::string::npos;
    refused = refused || line.find(": nothing is called") != std::string::npos;
  }
  tally.refused += refused;
  tally.built += built;
  tally.called += built && result == 0;
}

// What one action must give; empty when it did.
std::string Verdict(ActionRunner& runner, ForwardingInstaller& installer, const GeneratedAction& action,
                    StructureTally& tally) {
  runner.session.SetProperty(kFuzzReturnProperty, "");
  installer.infoMessages.clear();
  installer.infoPlainFields.clear();
  const UINT result = runner.Run(action.bytes, 1);
  Count(installer, result, tally);
  if (result != 0 && result != 1603) return "result " + std::to_string(result);
  if (!runner.windowing.boxes.empty()) return "a message box: " + runner.TakeBoxTexts()[0];
  if (result == 1603) {
    bool said = false;
    for (const std::string& line : installer.infoMessages)
      said = said || line.rfind("DLL1: failed: ", 0) == 0 || line.rfind("DLL1: result 1603: ", 0) == 0;
    if (!said) return "1603 without a line that says why";
  }
  if (action.wellFormed && (result != 0 || runner.session.Property(kFuzzReturnProperty) != "1"))
    return "a well-formed call gave " + std::to_string(result) + " and " + kFuzzReturnProperty + "=" +
           runner.session.Property(kFuzzReturnProperty);
  return std::string();
}

TEST(ActionFuzz, GeneratedDescriptionsEndWithAResultAndLeaveNothingBehind) {
  const std::uint32_t cases = FromEnvironment("ZELK_ACTION_FUZZ_CASES", 1500);
  const std::uint32_t firstSeed = FromEnvironment("ZELK_ACTION_FUZZ_SEED", 1);
  ActionRunner runner;
  ForwardingInstaller installer;
  SetSilent();
  const std::string harmless = ModulePath("zelk_harmless.dll");
  for (const auto& [name, value] : KeptLayoutProperties()) runner.session.SetProperty(name.c_str(), value.c_str());

  // The kept cases first.
  for (const std::string& name : ListFiles(ZELK_ACTION_REGRESSIONS)) {
    if (name == "README.txt") continue;
    GeneratedAction kept;
    kept.bytes = ReadFileBytes(std::string(ZELK_ACTION_REGRESSIONS) + "\\" + name);
    StructureTally ignored;
    EXPECT_THAT(Verdict(runner, installer, kept, ignored), testing::IsEmpty()) << name;
  }

  int wrong = 0, wellFormed = 0;
  StructureTally structures;
  Figures afterRound[2];
  for (int round = 0; round < 2; ++round) {
    for (std::uint32_t i = 0; i < cases; ++i) {
      const std::uint32_t seed = firstSeed + i;
      const GeneratedAction action = GenerateAction(seed, harmless);
      if (round == 0) wellFormed += action.wellFormed;
      StructureTally tally;
      const std::string verdict = Verdict(runner, installer, action, tally);
      if (round == 0) {
        structures.refused += tally.refused;
        structures.built += tally.built;
        structures.called += tally.called;
      }
      if (!verdict.empty() && ++wrong <= 10)
        ADD_FAILURE() << "seed " << seed << ": " << verdict << "\n  description: \"" << Escaped(action.bytes) << "\"";
    }
    afterRound[round] = Measure();
  }
  const Figures& first = afterRound[0];
  const Figures& last = afterRound[1];
  Print("after the first round", first, 0);
  Print("after the second round", last, 0);
  std::printf("%u cases from seed %u, twice: %d well-formed, %d wrong\n", cases, firstSeed, wellFormed, wrong);
  EXPECT_THAT(wrong, testing::Eq(0));
  std::printf("%d cases refused a structure, %d built one, %d called a function with one\n", structures.refused,
              structures.built, structures.called);
  EXPECT_GT(wellFormed, static_cast<int>(cases / 8)) << "the generator makes too few good calls";
  EXPECT_GT(structures.called, static_cast<int>(cases / 40)) << "the generator makes too few calls with structures";
  EXPECT_GT(structures.refused, static_cast<int>(cases / 40)) << "the generator makes too few broken structures";

  // A handle or a heap block kept per hundred actions would add ten for every thousand.
  const std::uint32_t slack = cases / 500 + 4;
  EXPECT_THAT(last.handleProbe, Le(first.handleProbe + slack));
  EXPECT_THAT(last.nextMsiHandle, Le(first.nextMsiHandle + 2));
  EXPECT_THAT(last.heapBusyBlocks, Le(first.heapBusyBlocks + slack));
  EXPECT_THAT(last.heapBusyBytes, Le(first.heapBusyBytes + (32u << 10)));
  EXPECT_THAT(runner.TempFilesBesideStaged(), testing::IsEmpty());
  ActionRunner::ReleaseKeptModules({"zelk_harmless.dll"});
}

}  // namespace
