#!/usr/bin/env python3
"""Packages seeded with one mistake each, built with wixl at test time, and what zelk-check
must say about each: the severity, the code and the line of the description file (found
here by the text of the line, not by asking the checker). The clean package must check
clean; every other case must give its findings and no other error or warning.

  check_cases.py --checker CMD --zelk ZELK.dll --module check_module.dll --work DIR
                 [--install WINE_RUN] [--only NAME ...]

--checker is the command that runs zelk-check (split on blanks: "wine-run.sh zelk-check.exe"
runs the Windows build). With --install, every package is also installed with msiexec
through WINE_RUN, and the outcome must agree with the checker's verdict.
"""
import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import threading
import uuid

# The clean package: a module from the Binary table, called by immediate and deferred
# actions, and the same module as an installed file.
BASE_INI = """\
; The description file of the checker's test packages.
[DLL0]
Module=check_module.dll
Source=Binary, CheckModule
Func=AddNumbers
Return=[SUM], NUMBER
Arg0=in, [FIRST], NUMBER
Arg1=in, 2, NUMBER

[DLL1]
Module=check_module.dll
Source=Binary, CheckModule
Func=MakeGreeting
Return=void
Arg0=in, [USERNAME], STRING
Arg1=out, [GREETING], STRING

[DLL2]
Silent=Yes
Module=check_module.dll
Source=Installed, CheckModuleFile
Func=DoubleInPlace
Arg0=inout, [COUNTER], POINTER

[DLL3]
Module=check_module.dll
Source=Binary, CheckModule
Func=AddNumbers
Arg0=in, 20, NUMBER
Arg1=in, 22, NUMBER
"""

# Custom actions: (id, export, execute, sequence). Sequence None: defined, not scheduled.
BASE_ACTIONS = [
    ("ZelkStartup", "ZelkStartup", "immediate", 1001),
    ("AddNumbers", "DLL0", "immediate", 1002),
    ("MakeGreeting", "DLL1", "immediate", 1003),
    ("AddInScript", "DLL3", "deferred", 4001),
    ("DoubleCounter", "DLL2", "immediate", 6602),
    ("ZelkCleanup", "ZelkCleanup", "immediate", 6610),
]

WXS = """\
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="{product}" Name="Zelk check {name}" Language="1033" Version="1.0.0"
           Manufacturer="Zelk tests" UpgradeCode="{upgrade}">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"/>
    <Media Id="1" Cabinet="check.cab" EmbedCab="yes"/>
    <Property Id="FIRST" Value="40"/>
    <Property Id="USERNAME" Value="author"/>
    <Property Id="COUNTER" Value="21"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFilesFolder">
        <Directory Id="CheckRoot" Name="ZelkCheck">
          <Directory Id="INSTALLDIR" Name="{name}">
            <Component Id="CheckModuleComponent" Guid="{component}">
              <File Id="CheckModuleFile" Name="check_module.dll" Source="check_module.dll" KeyPath="yes"/>
            </Component>
          </Directory>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id="Main" Level="1">
      <ComponentRef Id="CheckModuleComponent"/>
    </Feature>
    <Binary Id="ZelkBinary" SourceFile="Zelk.dll"/>
{binaries}
{actions}
    <InstallExecuteSequence>
{sequence}
    </InstallExecuteSequence>
  </Product>
</Wix>
"""

BASE_BINARIES = [("CheckModule", "check_module.dll"), ("Dll_.ini", "Dll_.ini")]


def replace_line(old, new):
    """An edit of the description file: the line that reads old becomes new (None: removed)."""
    def edit(text, section=None):
        lines = text.split("\n")
        hits = [i for i, line in enumerate(lines) if line == old]
        assert hits, "no line " + old
        if new is None:
            del lines[hits[0]]
        else:
            lines[hits[0]] = new
        return "\n".join(lines)
    return edit


def in_section(section, old, new):
    """Like replace_line, for the line old inside [section] only."""
    def edit(text):
        lines = text.split("\n")
        start = lines.index("[" + section + "]")
        for i in range(start + 1, len(lines)):
            if lines[i].startswith("["):
                break
            if lines[i] == old:
                if new is None:
                    del lines[i]
                else:
                    lines[i] = new
                return "\n".join(lines)
        raise AssertionError("no line %s in [%s]" % (old, section))
    return edit


def append(text_to_add):
    return lambda text: text + text_to_add


def schedule(action_id, sequence):
    """An edit of the actions: the action moves to another sequence (None: not scheduled)."""
    def edit(actions):
        return [(a, e, x, sequence if a == action_id else s) for (a, e, x, s) in actions]
    return edit


def add_action(action_id, export, execute, sequence):
    return lambda actions: actions + [(action_id, export, execute, sequence)]


def remove_binary(name):
    return lambda binaries: [b for b in binaries if b[0] != name]


# Each case: a name, edits of the description file and of the package, the findings it
# must give as (severity, code, line text or None for the package as a whole, section), and
# what an installation does: "ok", ("fails", action id) or ("leaves", what is left behind).
CASES = [
    dict(name="clean", expect=[], install="ok"),
    # Errors: the action would fail.
    dict(name="cdecl_declared", ini=[in_section("DLL3", "Func=AddNumbers", "Func=CdeclSum\nConvention=cdecl\nSuccess=nonzero")],
         expect=[], install="ok"),
    dict(name="wide_string", ini=[replace_line("Arg0=in, [USERNAME], STRING", "Arg0=in, [USERNAME], WSTRING")],
         expect=[], install="ok"),
    dict(name="missing_section", actions=[add_action("Extra", "DLL4", "immediate", 1005)],
         expect=[("error", "missing-section", None, "DLL4")], install=("fails", "Extra")),
    dict(name="unknown_source", ini=[in_section("DLL0", "Source=Binary, CheckModule", "Source=Bianry, CheckModule")],
         expect=[("error", "unknown-source", "Source=Bianry, CheckModule", "DLL0")], install=("fails", "AddNumbers")),
    dict(name="source_case", ini=[in_section("DLL1", "Source=Binary, CheckModule", "Source=binary, CheckModule")],
         expect=[("error", "unknown-source", "Source=binary, CheckModule", "DLL1")], install=("fails", "MakeGreeting")),
    dict(name="missing_binary", ini=[in_section("DLL0", "Source=Binary, CheckModule", "Source=Binary, NoSuchRow")],
         expect=[("error", "missing-binary", "Source=Binary, NoSuchRow", "DLL0")], install=("fails", "AddNumbers")),
    dict(name="file_key", ini=[replace_line("Source=Installed, CheckModuleFile", "Source=Installed, NoSuchFile")],
         expect=[("error", "file-key", "Source=Installed, NoSuchFile", "DLL2")], install=("fails", "ZelkStartup")),
    dict(name="file_name", ini=[in_section("DLL2", "Module=check_module.dll", "Module=other_module.dll")],
         expect=[("error", "file-name", "Module=other_module.dll", "DLL2")], install=("fails", "DoubleCounter")),
    dict(name="unknown_type", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=in, 2, NUMBR")],
         expect=[("error", "unknown-type", "Arg1=in, 2, NUMBR", "DLL0")], install=("fails", "AddNumbers")),
    dict(name="return_type", ini=[replace_line("Return=[SUM], NUMBER", "Return=[SUM], Number")],
         expect=[("error", "unknown-type", "Return=[SUM], Number", "DLL0")], install=("fails", "AddNumbers")),
    dict(name="unknown_direction", ini=[replace_line("Arg0=in, [FIRST], NUMBER", "Arg0=In, [FIRST], NUMBER")],
         expect=[("error", "unknown-direction", "Arg0=In, [FIRST], NUMBER", "DLL0")], install=("fails", "AddNumbers")),
    dict(name="out_not_property", ini=[replace_line("Arg1=out, [GREETING], STRING", "Arg1=out, GREETING, STRING")],
         expect=[("error", "out-not-property", "Arg1=out, GREETING, STRING", "DLL1")], install=("fails", "MakeGreeting")),
    dict(name="return_not_property", ini=[replace_line("Return=[SUM], NUMBER", "Return=SUM, NUMBER")],
         expect=[("error", "return-not-property", "Return=SUM, NUMBER", "DLL0")], install=("fails", "AddNumbers")),
    dict(name="value_cut", ini=[in_section("DLL3", "Arg1=in, 22, NUMBER", "Arg1=in, 22" + " " * 250 + ", NUMBER")],
         expect=[("error", "value-cut", "Arg1=in, 22" + " " * 250 + ", NUMBER", "DLL3")], install=("fails", "AddInScript")),
    dict(name="export_case", ini=[in_section("DLL0", "Func=AddNumbers", "Func=addNumbers")],
         expect=[("error", "no-export", "Func=addNumbers", "DLL0")], install=("fails", "AddNumbers")),
    dict(name="export_undecorated", ini=[in_section("DLL0", "Func=AddNumbers", "Func=Decorated"),
                                         in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=in, 2, NUMBER\nArg2=in, 3, NUMBER")],
         expect=[("error", "no-export", "Func=Decorated", "DLL0")], install=("fails", "AddNumbers")),
    dict(name="export_missing_installed", ini=[in_section("DLL2", "Func=DoubleInPlace", "Func=DoubleInPlaceX")],
         expect=[("error", "no-export", "Func=DoubleInPlaceX", "DLL2")], install=("fails", "DoubleCounter")),
    dict(name="convention_case", ini=[in_section("DLL3", "Func=AddNumbers", "Func=CdeclSum\nConvention=Cdecl")],
         expect=[("error", "unknown-token", "Convention=Cdecl", "DLL3")], install=("fails", "AddInScript")),
    dict(name="success_word", ini=[in_section("DLL0", "Func=AddNumbers", "Func=AddNumbers\nSuccess=nonzero ;")],
         expect=[("error", "unknown-token", "Success=nonzero ;", "DLL0")], install=("fails", "AddNumbers")),
    dict(name="module_not_pe", binaries=[lambda b: b + [("NotAModule", "Dll_.ini")]],
         ini=[in_section("DLL0", "Source=Binary, CheckModule", "Source=Binary, NotAModule")],
         expect=[("error", "module-not-pe", "Source=Binary, NotAModule", "DLL0")], install=("fails", "AddNumbers")),
    dict(name="local_module", ini=[in_section("DLL1", "Source=Binary, CheckModule", "Source=Local"),
                                   in_section("DLL1", "Module=check_module.dll", "Module=C:\\Modules\\check_module.dll"),
                                   in_section("DLL1", "Func=MakeGreeting", "Func=MakeGreetings")],
         expect=[("error", "no-export", "Func=MakeGreetings", "DLL1")], install=("fails", "MakeGreeting")),
    dict(name="startup_missing", actions=[schedule("ZelkStartup", None)],
         expect=[("error", "startup-missing", None, "")], install=("fails", "AddNumbers")),
    dict(name="startup_late", actions=[schedule("ZelkStartup", 1004)],
         expect=[("error", "startup-order", None, "DLL0"), ("error", "startup-order", None, "DLL1")],
         install=("fails", "AddNumbers")),
    dict(name="cleanup_missing", actions=[schedule("ZelkCleanup", None)],
         expect=[("error", "cleanup-missing", None, "")], install=("leaves", "staged file")),
    dict(name="cleanup_early", actions=[schedule("ZelkCleanup", 4500)],
         expect=[("error", "cleanup-order", None, "DLL2"), ("error", "cleanup-order", None, "DLL3")],
         install=("fails", "AddInScript")),
    dict(name="deferred_after_finalize", actions=[schedule("AddInScript", 6605)],
         expect=[("error", "deferred-after-finalize", "[DLL3]", "DLL3")], install="wine runs it"),
    dict(name="no_description", binaries=[remove_binary("Dll_.ini")],
         expect=[("error", "no-description", None, "")], install=("fails", "ZelkStartup")),
    # Warnings: it would run, but not as meant.
    dict(name="decoration_bytes", ini=[in_section("DLL0", "Func=AddNumbers", "Func=Decorated@12")],
         expect=[("warning", "stack-bytes", "Func=Decorated@12", "DLL0")], install=("fails", "AddNumbers")),
    dict(name="cdecl_as_stdcall", ini=[in_section("DLL3", "Func=AddNumbers", "Func=CdeclSum")],
         expect=[("warning", "stack-bytes", "Func=CdeclSum", "DLL3")], install=("fails", "AddInScript")),
    dict(name="silent_value", ini=[replace_line("Silent=Yes", "Silent=yes")],
         expect=[("warning", "silent-value", "Silent=yes", "DLL2")], install="ok"),
    dict(name="unknown_key", ini=[in_section("DLL1", "Func=MakeGreeting", "Func=MakeGreeting\nFucn=MakeGreeting")],
         expect=[("warning", "unknown-key", "Fucn=MakeGreeting", "DLL1")], install="ok"),
    dict(name="key_with_blank", ini=[in_section("DLL3", "Arg1=in, 22, NUMBER", "Arg1=in, 22, NUMBER\nArg 2=in, 1, NUMBER")],
         expect=[("warning", "unknown-key", "Arg 2=in, 1, NUMBER", "DLL3")], install="ok"),
    dict(name="argument_gap", ini=[in_section("DLL3", "Arg1=in, 22, NUMBER", "Arg1=in, 22, NUMBER\nArg3=in, 1, NUMBER")],
         expect=[("warning", "arg-gap", "Arg3=in, 1, NUMBER", "DLL3")], install="ok"),
    dict(name="deferred_return", ini=[in_section("DLL3", "Func=AddNumbers", "Func=AddNumbers\nReturn=[SCRIPTSUM], NUMBER")],
         expect=[("warning", "deferred-writeback", "[DLL3]", "DLL3")], install="ok"),
    dict(name="installed_too_early", actions=[schedule("DoubleCounter", 1004)],
         expect=[("warning", "installed-before-files", "Source=Installed, CheckModuleFile", "DLL2")],
         install=("fails", "DoubleCounter")),
    # Notes.
    dict(name="unused_section", ini=[append("\n[DLL7]\nModule=check_module.dll\nSource=Binary, CheckModule\nFunc=DoubleInPlace\n"
                                                 "Arg0=inout, [COUNTER], POINTER\n")],
         expect=[("note", "unused-section", "[DLL7]", "DLL7")], install="ok"),
    # A system DLL of the target machine: the checker has no copy, and says so.
    dict(name="local_system_dll", ini=[in_section("DLL0", "Source=Binary, CheckModule", "Source=Local"),
                                       in_section("DLL0", "Module=check_module.dll", "Module=kernel32.dll"),
                                       in_section("DLL0", "Func=AddNumbers", "Func=GetTickCount"),
                                       in_section("DLL0", "Arg0=in, [FIRST], NUMBER", None),
                                       in_section("DLL0", "Arg1=in, 2, NUMBER", None)],
         expect=[("note", "module-not-found", "Module=kernel32.dll", "DLL0")], install="ok"),
    dict(name="property_unset", ini=[replace_line("Arg0=in, [FIRST], NUMBER", "Arg0=in, [FRIST], NUMBER")],
         expect=[("note", "property-unset", "Arg0=in, [FRIST], NUMBER", "DLL0")], install="ok"),
]


def package_files(case):
    ini = BASE_INI
    for edit in case.get("ini", []):
        ini = edit(ini)
    actions = BASE_ACTIONS
    for edit in case.get("actions", []):
        actions = edit(actions)
    binaries = BASE_BINARIES
    for edit in case.get("binaries", []):
        binaries = edit(binaries)
    name = case["name"]
    ids = {k: "{%s}" % str(uuid.uuid5(uuid.NAMESPACE_URL, "zelk-check/%s/%s" % (k, name))).upper()
           for k in ("product", "upgrade", "component")}
    wxs = WXS.format(
        name=name,
        binaries="\n".join('    <Binary Id="%s" SourceFile="%s"/>' % b for b in binaries),
        actions="\n".join('    <CustomAction Id="%s" BinaryKey="ZelkBinary" DllEntry="%s" Execute="%s"/>' % (a, e, x)
                          for (a, e, x, s) in actions),
        sequence="\n".join('      <Custom Action="%s" Sequence="%d">NOT Installed</Custom>' % (a, s)
                           for (a, e, x, s) in actions if s is not None),
        **ids)
    return ini, wxs, ids["product"]


def line_of(ini, text):
    if text is None:
        return 0
    lines = ini.split("\n")
    assert lines.count(text) == 1, "the line %r is not once in the case's file" % text
    return lines.index(text) + 1


def build(case, work, zelk, module):
    folder = os.path.join(work, case["name"])
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    ini, wxs, product = package_files(case)
    shutil.copy(zelk, os.path.join(folder, "Zelk.dll"))
    shutil.copy(module, os.path.join(folder, "check_module.dll"))
    # CR LF, as an author's editor on Windows writes the file.
    with open(os.path.join(folder, "Dll_.ini"), "wb") as f:
        f.write(ini.replace("\n", "\r\n").encode("latin-1"))
    with open(os.path.join(folder, "package.wxs"), "w") as f:
        f.write(wxs)
    subprocess.run(["wixl", "-o", "package.msi", "package.wxs"], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return folder, ini, product


def run_program(args, folder):
    """Runs a program and reads what it prints: the exit status, stdout and stderr. The
    program is waited for while its pipes are read, not after: under wine-run.sh a helper
    that keeps the pipes open ends only once the program is reaped."""
    process = subprocess.Popen(args, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    chunks = {}
    readers = [threading.Thread(target=lambda name, pipe: chunks.__setitem__(name, pipe.read()), args=pair)
               for pair in (("out", process.stdout), ("err", process.stderr))]
    for reader in readers:
        reader.start()
    status = process.wait()
    for reader in readers:
        reader.join()
    return status, chunks["out"].decode("latin-1").replace("\r", ""), chunks["err"].decode("latin-1")


def run_checker(checker, folder):
    # Paths relative to the case's folder read the same in both builds (Wine maps the
    # working folder).
    status, text, _ = run_program(checker + ["--format=json", "--module-dir", ".", "package.msi"], folder)
    # Wine may put its own lines before the document.
    document = json.loads(text[text.index("{"):])
    return status, document


def findings_of(document):
    return sorted((d["severity"], d["code"], d["line"], d["section"]) for d in document["diagnostics"])


def expected_of(case, ini):
    return sorted((s, c, line_of(ini, t), sec) for (s, c, t, sec) in case["expect"])


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def install(wine_run, folder, product):
    """Installs and removes the package; the exit status and the install log's text."""
    log = os.path.join(folder, "install.log")
    status = subprocess.run([wine_run, "msiexec", "/i", windows_path(os.path.join(folder, "package.msi")), "/qn",
                             "/l*v", windows_path(log)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    subprocess.run([wine_run, "msiexec", "/x", product, "/qn"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(log, "rb") as f:
        data = f.read()
    text = data.decode("utf-16-le" if data[:2] == b"\xff\xfe" else "latin-1", "replace")
    return status, text.replace("\r", "")


def staged_leftovers(prefix, product):
    """The staged description files of this product left in the prefix's temporary folders."""
    import glob
    return glob.glob(os.path.join(prefix, "drive_c", "users", "*", "Temp", "DLL_%s.ini" % product))


def agreement_problem(case, status, log, checker_errors, leftovers):
    want = case["install"]
    if isinstance(want, tuple) and want[0] == "leaves" and not leftovers:
        return "the checker says the staged file stays behind, but none was left"
    if want == "ok" and leftovers:
        return "the installation left %s behind" % leftovers
    if want == "wine runs it":
        # Windows fails a deferred action sequenced after InstallFinalize; Wine runs it.
        return None
    if want == "ok" or (isinstance(want, tuple) and want[0] == "leaves"):
        if status != 0:
            return "the installation failed (exit status %d) but the checker found %d error(s)" % (status, checker_errors)
        return None
    action = want[1]
    if status == 0:
        return "the installation succeeded; the checker's error says %s fails" % action
    # The action that failed ends with "Return value 3." (Windows) or "Return value 0." (Wine).
    if not re.search(r"Action ended [^\n]*: %s\. Return value [03]\." % re.escape(action), log):
        return "the installation failed (%d), but not at %s" % (status, action)
    return None


def tool_problems(checker, work, zelk, module, greeter, example):
    """The command line around the checks: text lines, --werror, --ini, exit status 2, and
    the example package, which must check clean."""
    problems = []
    def run(args, folder):
        return run_program(checker + args, folder)

    folder, ini, _ = build(case_named("unknown_type"), work, zelk, module)
    status, out, _ = run(["package.msi"], folder)
    line = "Dll_.ini:%d: error: [DLL0] Arg1: unknown type 'NUMBR'" % line_of(ini, "Arg1=in, 2, NUMBR")
    if status != 1 or line not in out:
        problems.append("text output: status %d, expected a line starting %r in:\n%s" % (status, line, out))

    folder, ini, _ = build(case_named("silent_value"), work, zelk, module)
    plain, _, _ = run(["package.msi"], folder)
    strict, _, _ = run(["--werror", "package.msi"], folder)
    if (plain, strict) != (0, 1):
        problems.append("a warning gave exit status %d, and %d with --werror (expected 0, 1)" % (plain, strict))

    # --ini: a description file on disk against the clean package, named as given.
    folder, _, _ = build(case_named("clean"), work, zelk, module)
    bad = package_files(case_named("unknown_direction"))[0]
    with open(os.path.join(folder, "Draft.ini"), "wb") as f:
        f.write(bad.replace("\n", "\r\n").encode("latin-1"))
    status, out, _ = run(["--ini", "Draft.ini", "package.msi"], folder)
    line = "Draft.ini:%d: error: [DLL0] Arg0: unknown direction 'In'" % line_of(bad, "Arg0=In, [FIRST], NUMBER")
    if status != 1 or line not in out:
        problems.append("--ini: status %d, expected %r in:\n%s" % (status, line, out))
    status, out, _ = run(["--ini", "Dll_.ini"], folder)
    if status != 0:
        problems.append("--ini alone on the clean file: status %d:\n%s" % (status, out))

    # Nothing to read: status 2 and a message, not a crash.
    with open(os.path.join(folder, "not-a-package.msi"), "wb") as f:
        f.write(b"MZ this is not a package" * 10)
    for args in (["missing.msi"], ["not-a-package.msi"], ["--ini", "missing.ini", "package.msi"], ["--format=xml", "package.msi"]):
        status, out, err = run(args, folder)
        if status != 2 or "zelk-check:" not in err:
            problems.append("%s: status %d, stderr %r (expected 2 and a message)" % (" ".join(args), status, err))

    if example:
        target = os.path.join(work, "example")
        shutil.rmtree(target, ignore_errors=True)
        os.makedirs(target)
        for name in ("Dll_.ini", "example.wxs"):
            shutil.copy(os.path.join(example, name), target)
        shutil.copy(zelk, os.path.join(target, "Zelk.dll"))
        shutil.copy(greeter, os.path.join(target, "greeter.dll"))
        subprocess.run(["wixl", "-o", "example.msi", "example.wxs"], cwd=target, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        status, out, _ = run(["--werror", "example.msi"], target)
        if status != 0 or "0 error(s), 0 warning(s)" not in out:
            problems.append("the example package does not check clean (status %d):\n%s" % (status, out))
    return problems


def case_named(name):
    return next(case for case in CASES if case["name"] == name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--checker", required=True)
    parser.add_argument("--zelk", required=True)
    parser.add_argument("--module", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--install")
    parser.add_argument("--prefix", help="the Wine prefix of --install, to look for what installations leave")
    parser.add_argument("--greeter", help="the example's module, to check the example package")
    parser.add_argument("--example", help="the folder of the example package's Dll_.ini and example.wxs")
    parser.add_argument("--only", nargs="*")
    args = parser.parse_args()
    checker = shlex.split(args.checker)
    os.makedirs(args.work, exist_ok=True)

    failures = 0
    for case in CASES:
        if args.only and case["name"] not in args.only:
            continue
        folder, ini, product = build(case, args.work, args.zelk, args.module)
        status, document = run_checker(checker, folder)
        found = findings_of(document)
        expected = expected_of(case, ini)
        # Every expected finding, and no error or warning beyond them.
        extra = [f for f in found if f not in expected and f[0] != "note"]
        missing = [e for e in expected if e not in found]
        errors = sum(1 for f in found if f[0] == "error")
        want_status = 1 if errors else 0
        problems = []
        if missing:
            problems.append("missing %s" % missing)
        if extra:
            problems.append("unexpected %s" % extra)
        if status != want_status:
            problems.append("exit status %d, expected %d" % (status, want_status))
        if args.install:
            install_status, log = install(args.install, folder, product)
            leftovers = staged_leftovers(args.prefix, product) if args.prefix else []
            problem = agreement_problem(case, install_status, log, errors, leftovers)
            for leftover in leftovers:
                os.remove(leftover)
            if problem:
                problems.append(problem)
        if problems:
            failures += 1
            print("FAIL %s: %s\n  checker said: %s" % (case["name"], "; ".join(problems), found))
        else:
            print("ok   %s: %s" % (case["name"], found if found else "clean"))
    if not args.only:
        for problem in tool_problems(checker, args.work, args.zelk, args.module, args.greeter, args.example):
            failures += 1
            print("FAIL " + problem)
    print("%d case(s) failed" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
