#pragma once
#include <cstdint>
#include <string>

// Description files for whole actions, made from a seed: the keys, directions, types, numbers,
// property references, literals and encodings that the grammar knows, words it does not, and
// byte-level damage of all of it; STRUCT arguments and the layout sections they name, good
// and broken. The action's section is [DLL1] (in some letter case) and calls, when it calls
// anything, a function of the harmless module, which takes whatever it is given (a
// well-formed call may also have it read a structure whole, told its size).
struct GeneratedAction {
  std::string bytes;        // the staged file
  bool wellFormed = false;  // a call that must succeed: result 0, FUZZR set to "1"
  bool usesBinaryRow = false;
};

// The property that a well-formed action's Return entry names.
constexpr const char* kFuzzReturnProperty = "FUZZR";

GeneratedAction GenerateAction(std::uint32_t seed, const std::string& harmlessModulePath);
