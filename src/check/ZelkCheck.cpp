// zelk-check: reports, before a package ships, what its Zelk actions would do wrong.
//
//   zelk-check [--ini FILE] [--module-dir DIR] [--system-dir DIR] [--code-page N] [--werror]
//              [--format=text|json|sarif] PACKAGE.msi
//   zelk-check --ini FILE [...]            a description file alone, without a package
//   zelk-check --layout NAME [--ini FILE] [PACKAGE.msi]   a layout section at both widths
//   zelk-check --describe FUNCTION [--width 32|64]        a ready section for a Windows function
//
// Exit status: 0 no errors, 1 errors (or warnings with --werror), 2 nothing could be read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ApiTableFile.h"
#include "CheckRun.h"
#include "PlainText.h"
#include "DescribeFunction.h"
#include "Report.h"
#include "SarifReport.h"
#include "base/ZelkVersion.h"

namespace {

constexpr int kExitClean = 0;
// Also the status when --describe or --layout ends without the text it was asked for. A mistake on
// the command line gives kExitUnreadable instead.
constexpr int kExitFindings = 1;
constexpr int kExitUnreadable = 2;

const char kUsage[] =
    "usage: zelk-check [--version] [--ini FILE] [--module-dir DIR] [--system-dir DIR] [--code-page N] [--werror] "
    "[--format=text|json|sarif] [--source-root DIR] "
    "[PACKAGE.msi]\n"
    "       zelk-check --describe FUNCTION [--width 32|64]\n"
    "  checks the Zelk actions of a package and its description file (Dll_.ini) before the package ships.\n"
    "  --ini FILE        check this description file instead of the package's Dll_.ini row\n"
    "  --module-dir DIR  read the exports of Local and Installed modules from DIR\n"
    "  --system-dir DIR  the system DLLs of the package's width (also ZELK_CHECK_SYSTEM_DIR); by default\n"
    "                    the system folder on Windows, Wine's DLLs on Linux\n"
    "  --code-page N     read the description file as a machine of ANSI code page N would\n"
    "  --werror          warnings count as errors for the exit status\n"
    "  --format=FORMAT   text: compiler-style lines (the default); json: one JSON document;\n"
    "                    sarif: a SARIF 2.1.0 log for code-scanning pages\n"
    "  --source-root DIR the SARIF log names the files below DIR relative to it (default: the current folder)\n"
    "  --layout NAME     print layout section [NAME] at both widths (field, offset, size) and stop\n"
    "  --describe FUNCTION  print a section that calls this Windows function, from its prototype in the\n"
    "                    Windows headers, and stop; --width 32 or 64 (default 32) chooses the prototype\n"
    "  --version         print the version of this checker and stop\n"
    "exit status: 0 no errors, 1 errors (warnings too with --werror), 2 the package or file cannot be read\n";

// Returns the exit status so that main can leave with "return Usage(...)". The text goes to stderr
// here, while --help prints the same text to stdout and succeeds.
int Usage(const char* problem) {
  std::fprintf(stderr, "zelk-check: %s\n%s", problem, kUsage);
  return kExitUnreadable;
}

// "--name=value" or "--name value"; true when argument i is that option, with the value
// taken (and i moved past it).
bool OptionValue(int argc, char** argv, int& i, const char* name, std::string& value, bool& missing) {
  const std::size_t length = std::strlen(name);
  // A prefix match alone does not decide: for the name "--ini", the argument "--initial" passes
  // this test but is turned down below, because neither '=' nor the end follows the name.
  if (std::strncmp(argv[i], name, length) != 0) return false;
  if (argv[i][length] == '=') {
    // "--ini=" yields an empty value and still counts as the option, so the caller has to test for
    // emptiness.
    value = argv[i] + length + 1;
    return true;
  }
  if (argv[i][length] != '\0') return false;
  if (i + 1 >= argc) {
    // Still true, because the argument is this option: main then reports what the option takes
    // rather than an unknown option.
    missing = true;
    return true;
  }
  // The next argument is taken as it stands, even when it starts with '-'. Advancing i keeps
  // main's loop from reading it again as an argument of its own.
  value = argv[++i];
  return true;
}

}  // namespace

// Reads all arguments first, then does one of three jobs: --describe, --layout or the checks,
// tested in that order, so --describe wins when a layout is named as well. An option given twice
// keeps its last value, whereas a second package is an error.
int main(int argc, char** argv) {
  CheckRequest request;
  bool werror = false;
  std::string format = "text";
  std::string sourceRoot = ".";
  std::string describe;
  // 0 means that no --width was given; the test after the loop and the default of 32 both depend
  // on it.
  unsigned describeBits = 0;
  for (int i = 1; i < argc; ++i) {
    std::string value;
    bool missing = false;
    // --help and --version act as soon as the loop reaches them: a mistake before them is reported
    // first, and arguments after them are not looked at.
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return kExitClean;
    } else if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("zelk-check %s (%s)\n", kZelkVersion, kZelkWidth);
      return kExitClean;
    } else if (std::strcmp(argv[i], "--werror") == 0) {
      werror = true;
    } else if (OptionValue(argc, argv, i, "--format", value, missing)) {
      if (missing || (value != "json" && value != "text" && value != "sarif"))
        return Usage("--format takes text, json or sarif");
      format = value;
    } else if (OptionValue(argc, argv, i, "--ini", value, missing)) {
      if (missing || value.empty()) return Usage("--ini takes a file");
      request.iniPath = value;
    } else if (OptionValue(argc, argv, i, "--source-root", value, missing)) {
      if (missing || value.empty()) return Usage("--source-root takes a folder");
      sourceRoot = value;
    } else if (OptionValue(argc, argv, i, "--describe", value, missing)) {
      if (missing || value.empty()) return Usage("--describe takes a function's name");
      describe = value;
    } else if (OptionValue(argc, argv, i, "--width", value, missing)) {
      if (missing || (value != "32" && value != "64")) return Usage("--width takes 32 or 64");
      describeBits = value == "32" ? 32 : 64;
    } else if (OptionValue(argc, argv, i, "--layout", value, missing)) {
      if (missing || value.empty()) return Usage("--layout takes a section name");
      request.layoutName = value;
    } else if (OptionValue(argc, argv, i, "--module-dir", value, missing)) {
      if (missing || value.empty()) return Usage("--module-dir takes a folder");
      request.options.moduleDir = value;
    } else if (OptionValue(argc, argv, i, "--system-dir", value, missing)) {
      if (missing || value.empty()) return Usage("--system-dir takes a folder");
      request.options.systemDir = value;
    } else if (OptionValue(argc, argv, i, "--code-page", value, missing)) {
      char* end = nullptr;
      // With the value missing, end stays null, so the test below must check missing before it
      // reads *end. "1252" leaves end at the terminator and passes; "1252x" stops at the 'x' and
      // is refused, as are 0 and 65536.
      const unsigned long number = missing ? 0 : std::strtoul(value.c_str(), &end, 10);
      if (missing || value.empty() || *end || number == 0 || number > 65535) return Usage("--code-page takes a number");
      request.codePage = static_cast<unsigned>(number);
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      // Has to come after every known option. A lone "-" is not caught here and is taken as the
      // package path.
      return Usage((std::string("unknown option ") + argv[i]).c_str());
    } else if (request.packagePath.empty()) {
      request.packagePath = argv[i];
    } else {
      return Usage("one package at a time");
    }
  }
  // Tested after the loop, so --width may stand before or after --describe.
  if (describeBits && describe.empty()) return Usage("--width goes with --describe");
  std::string error;
  if (!describe.empty()) {
    if (!request.packagePath.empty() || !request.iniPath.empty()) return Usage("--describe takes no package");
    CWindowsApiTable api;
    // This job needs nothing but the table, so it loads it at once and fails without it, unlike
    // the checks below, which run on when it cannot be loaded.
    if (!LoadToolApiTable(api, error)) {
      std::fprintf(stderr, "zelk-check: %s\n", error.c_str());
      return kExitUnreadable;
    }
    std::string text;
    const bool described = DescribeFunction(api, describe, describeBits ? describeBits : 32, text);
    // Only a described function reaches stdout, so redirecting the output to a file never stores
    // the failure text as a section.
    std::fputs(text.c_str(), described ? stdout : stderr);
    return described ? kExitClean : kExitFindings;
  }
  // A description file alone is enough, for --layout as well as for the checks.
  if (request.packagePath.empty() && request.iniPath.empty()) return Usage("no package and no --ini file");
  const char* systemDir = std::getenv("ZELK_CHECK_SYSTEM_DIR");
  // The option wins over the environment variable, and an empty variable counts as unset. This
  // stands before the layout and the checks so that both get the same request.
  if (request.options.systemDir.empty() && systemDir && *systemDir) request.options.systemDir = systemDir;

  if (!request.layoutName.empty()) {
    std::string table;
    bool laidOut = false;
    // Two kinds of failure: a false result means that the input could not be used, with the reason
    // in error and status 2; laidOut false means that the run worked but gave no layout, with the
    // message in table and status 1.
    if (!RunLayout(request, table, laidOut, error)) {
      std::fprintf(stderr, "zelk-check: %s\n", PlainText(error).c_str());
      return kExitUnreadable;
    }
    std::fputs(laidOut ? table.c_str() : ("zelk-check: " + PlainText(table) + "\n").c_str(), laidOut ? stdout : stderr);
    return laidOut ? kExitClean : kExitFindings;
  }
  // The request keeps only a pointer, so this object must outlive RunChecks; it is also asked
  // afterwards whether the table was tried and could not be had. That notice goes to stderr, which
  // keeps a JSON or SARIF document on stdout intact, and it does not change the exit status.
  CLazyApiTable lazyApi(&LoadToolApiTable);
  request.api = &lazyApi;
  Diagnostics diagnostics;
  // When this fails no report is written in any format, so stdout stays empty and only the status
  // and stderr tell of it.
  if (!RunChecks(request, diagnostics, error)) {
    std::fprintf(stderr, "zelk-check: %s\n", PlainText(error).c_str());
    return kExitUnreadable;
  }
  // Without the table every other check ran; the release puts it beside the checker.
  if (lazyApi.Tried() && !lazyApi.Get())
    std::fprintf(stderr, "zelk-check: %s: the calls of system DLLs are not held to the Windows headers' prototypes\n",
                 lazyApi.Error().c_str());
  // Names for the report. With "--ini a.ini" and no package both become "a.ini"; with a package
  // and no --ini the description goes by kDescriptionRowName.
  const std::string iniName = request.iniPath.empty() ? kDescriptionRowName : request.iniPath;
  const std::string packageName = request.packagePath.empty() ? iniName : request.packagePath;
  if (format == "json")
    WriteJson(stdout, diagnostics, iniName, packageName);
  else if (format == "sarif")
    WriteSarif(stdout, diagnostics, SarifArtifacts{iniName, !request.iniPath.empty(), packageName, sourceRoot},
               kZelkVersion);
  else
    WriteText(stdout, diagnostics, iniName, packageName);
  // Two warnings and no error give 0, or 1 with --werror. The option is used only here, after the
  // report is written, so it does not alter what the report says.
  const bool failed = diagnostics.Count(Severity::kError) > 0 || (werror && diagnostics.Count(Severity::kWarning) > 0);
  return failed ? kExitFindings : kExitClean;
}
