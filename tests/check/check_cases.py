#!/usr/bin/env python3
"""Packages seeded with one mistake each, built with wixl at test time, and what zelk-check
must say about each: the severity, the code and the line of the description file (found
here by the text of the line, not by asking the checker). The clean package must check
clean; every other case must give its findings and no other error or warning.

  check_cases.py --checker CMD --zelk ZELK.dll --module check_module.dll --crt-module crt_module.dll
                 --work DIR [--install WINE_RUN] [--width 32|64] [--module64 DLL --zelk64 DLL] [--only NAME ...] [--scale]

--checker is the command that runs zelk-check (split on blanks: "wine-run.sh zelk-check.exe"
runs the Windows build); "--only sarif" runs the SARIF log checks alone. With --install, every package is also installed with msiexec
through WINE_RUN, and the outcome must agree with the checker's verdict (and its log hold
the case's lines). A case of width 64 is an x64 package, built with wixl -a x64 around a
64-bit check_module.dll: the run of --width 64 (the x64 tree, with Zelk64.dll and its module)
takes those cases alone; a run of width 32 takes the others, and with --module64 and --zelk64
(64-bit builds of the module and of Zelk, for the checker alone) those of width 64 too. With
--scale, the checker's time on big description files must grow linearly (the native build runs
it: under Wine the start of each process outweighs what is measured).
"""
import argparse
import json
import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import threading
import time
import urllib.parse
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

# Custom actions: (id, export, execute, sequence[, Binary row]). Sequence None: defined, not
# scheduled; the Binary row is Zelk's unless named.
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
{properties}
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
{other_sequences}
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
        return [(a[0], a[1], a[2], sequence) + a[4:] if a[0] == action_id else a for a in actions]
    return edit


def execute(action_id, how):
    """An edit of the actions: the action becomes immediate or deferred."""
    def edit(actions):
        return [a[:2] + (how,) + a[3:] if a[0] == action_id else a for a in actions]
    return edit


def add_action(action_id, export, execute, sequence, binary="ZelkBinary"):
    return lambda actions: actions + [(action_id, export, execute, sequence, binary)]


def remove_binary(name):
    return lambda binaries: [b for b in binaries if b[0] != name]


# Each case: a name, edits of the description file and of the package (set_properties: set-
# property actions (id, property, value, sequence); properties: Property rows; arch: wixl's
# platform; sql: queries run on the built package; args: more options for the checker), the findings it must give as (severity, code, the text of its line in that
# section or None for the package as a whole, section), codes it must not give (absent), and
# what an installation does: "ok", ("fails", action id), ("leaves", what is left behind),
# ("never runs", action id, section): Windows fails the action, Wine logs it as a success
# without ever calling Zelk's export; ("ok under Wine", action id): Windows would give the
# action nothing where Wine gives it a value; ("not run by /i /qn", table): the case's mistake
# is in a sequence that a quiet installation does not run; ("refused",): the installer
# refuses the package. width: 64 for an x64 package (see the module's docstring); logs:
# patterns that the installation's log must match.


def SYSTEM_CALL(module, func, words=0):
    """DLL0 calls a function of a system DLL (Source=Local) with words NUMBER arguments."""
    edits = [in_section("DLL0", "Source=Binary, CheckModule", "Source=Local"),
             in_section("DLL0", "Module=check_module.dll", "Module=" + module),
             in_section("DLL0", "Func=AddNumbers", "Func=" + func),
             in_section("DLL0", "Return=[SUM], NUMBER", "Return=[SUM], NUMBER" + "".join(
                 "\nArg%d=in, 0, NUMBER" % n for n in range(words))),
             in_section("DLL0", "Arg0=in, [FIRST], NUMBER", None),
             in_section("DLL0", "Arg1=in, 2, NUMBER", None)]
    return edits


# A line of the text report's own form, which a name of the package must not be able to add.
FORGED_LINE = "Dll_.ini:1: error: [DLL3] Func: forged finding [no-export]"
# In a case's description file: an LF alone, inside a line of the file's CR LF lines.
LONE_LF = "{LF}"

ARGS_TO_BOUND = "".join("\nArg%d=in, 0, NUMBER" % n for n in range(2, 256))


def SECTION(name, lines, layout=None):
    """An edit: the entries of section [name] become these lines; layout, a text appended to
    the file (layout sections)."""
    def edit(text):
        parts = text.split("\n")
        start = parts.index("[" + name + "]")
        end = next(i for i in range(start + 1, len(parts)) if parts[i] == "" or parts[i].startswith("["))
        text = "\n".join(parts[:start + 1] + lines + parts[end:])
        return text + layout if layout else text
    return edit


def local(module, func, *entries):
    """The entries of a section that calls func of a Local module."""
    return ["Module=" + module, "Source=Local", "Func=" + func] + list(entries)


# Calls of system DLLs whose prototypes the Windows headers give.
DISK_FREE = ["Return=[SUM], NUMBER", "Arg0=in, 0, NUMBER", "Arg1=in, 0, NUMBER", "Arg2=in, 0, NUMBER"]
PATH_W = ["Return=[PATHLEN], NUMBER", 'Arg0=in, "PATH", WSTRING']
MEMORY_STATUS = "\n[MemoryStatus]\nField0=size32\n%s\nField2=u64, [TOTALPHYS]\nField3=u64\nField4=u64\n" \
                "Field5=u64\nField6=u64\nField7=u64\nField8=u64\n"
SYSTEM_INFO = "\n[SystemInfo]\nField0=u16, [ARCHITECTURE]\nField1=u16\nField2=u32, [PAGESIZE]\nField3=%s\n" \
              "Field4=%s\nField5=ptr\nField6=u32, [PROCESSORS]\nField7=u32\nField8=u32\nField9=u16\nField10=u16\n"
VERSION_INFO = "\n[Version]\nField0=size32\nField1=u32, [OSMAJOR]\nField2=u32\nField3=u32\nField4=u32\n" \
               "Field5=wchar[128]\n"
# OSVERSIONINFOEXW: OSVERSIONINFOW and more fields, which RtlGetVersion fills when the size says so.
VERSION_INFO_EX = VERSION_INFO + "Field6=u16\nField7=u16\nField8=u16\nField9=u8\nField10=u8\n"
REG_OPEN = ['Arg1=in, "Software", STRING', "Arg2=in, 0, NUMBER", "Arg3=in, 0x20019, NUMBER",
            "Arg4=out, [REGKEY], POINTER"]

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
         expect=[("error", "no-export", "Func=addNumbers", "DLL0")], says=[("no-export", "(it exports 'AddNumbers')")],
         install=("fails", "AddNumbers")),
    dict(name="export_undecorated", ini=[in_section("DLL0", "Func=AddNumbers", "Func=Decorated"),
                                         in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=in, 2, NUMBER\nArg2=in, 3, NUMBER")],
         expect=[("error", "no-export", "Func=Decorated", "DLL0")], says=[("no-export", "(it exports 'Decorated@12')")],
         install=("fails", "AddNumbers")),
    # The decorated name an author copies from a compiler's map file: the module exports it plain.
    dict(name="export_decorated", ini=[in_section("DLL0", "Func=AddNumbers", "Func=_AddNumbers@8")],
         expect=[("error", "no-export", "Func=_AddNumbers@8", "DLL0")], says=[("no-export", "(it exports 'AddNumbers')")],
         install=("fails", "AddNumbers")),
    dict(name="no_func", ini=[in_section("DLL0", "Func=AddNumbers", None)],
         expect=[("error", "no-func", "[DLL0]", "DLL0")], install=("fails", "AddNumbers")),
    dict(name="no_module", ini=[in_section("DLL0", "Source=Binary, CheckModule", "Source=Local"),
                                in_section("DLL0", "Module=check_module.dll", "Module=")],
         expect=[("error", "no-module", "Module=", "DLL0")], install=("fails", "AddNumbers")),
    dict(name="module_machine", binaries=[lambda b: b + [("CheckModule64", "check_module64.dll")]],
         ini=[in_section("DLL0", "Source=Binary, CheckModule", "Source=Binary, CheckModule64")],
         expect=[("error", "module-machine", "Source=Binary, CheckModule64", "DLL0")],
         says=[("module-machine", "is an x64 module; Zelk runs as x86")], install=("fails", "AddNumbers")),
    dict(name="action_binary_missing", actions=[add_action("Orphan", "DLL0", "immediate", 1005, "NoSuchRow")],
         expect=[("error", "missing-binary", None, "DLL0")], install=("fails", "Orphan")),
    # The action's Binary row is the called module, not Zelk: Windows fails the action; Wine
    # logs a missing export as a success.
    dict(name="no_zelk_export", actions=[add_action("WrongRow", "DLL0", "immediate", 1005, "CheckModule")],
         expect=[("error", "no-zelk-export", None, "DLL0")], install=("never runs", "WrongRow", "DLL0")),
    dict(name="export_missing_installed", ini=[in_section("DLL2", "Func=DoubleInPlace", "Func=DoubleInPlaceX")],
         expect=[("error", "no-export", "Func=DoubleInPlaceX", "DLL2")], install=("fails", "DoubleCounter")),
    dict(name="convention_case", ini=[in_section("DLL3", "Func=AddNumbers", "Func=CdeclSum\nConvention=Cdecl")],
         expect=[("error", "unknown-token", "Convention=Cdecl", "DLL3")], install=("fails", "AddInScript")),
    dict(name="success_word", ini=[in_section("DLL0", "Func=AddNumbers", "Func=AddNumbers\nSuccess=nonzero ;")],
         expect=[("error", "unknown-token", "Success=nonzero ;", "DLL0")], install=("fails", "AddNumbers")),
    # One call takes at most 256 arguments: Arg255 is read, Arg256 fails the action.
    dict(name="arguments_at_bound",
         ini=[in_section("DLL3", "Func=AddNumbers", "Func=CdeclSum\nConvention=cdecl"),
              in_section("DLL3", "Arg1=in, 22, NUMBER", "Arg1=in, 22, NUMBER" + ARGS_TO_BOUND)],
         expect=[], install="ok"),
    dict(name="arguments_past_bound",
         ini=[in_section("DLL3", "Func=AddNumbers", "Func=CdeclSum\nConvention=cdecl"),
              in_section("DLL3", "Arg1=in, 22, NUMBER", "Arg1=in, 22, NUMBER" + ARGS_TO_BOUND +
                         "\nArg256=in, 0, NUMBER")],
         expect=[("error", "too-many-arguments", "Arg256=in, 0, NUMBER", "DLL3")],
         says=[("too-many-arguments", "more than 256 arguments")], install=("fails", "AddInScript")),
    # The loader refuses more than 96 sections; the checker reads none of them.
    dict(name="module_sections", binaries=[lambda b: b + [("ManySections", "many_sections.dll")]],
         ini=[in_section("DLL0", "Source=Binary, CheckModule", "Source=Binary, ManySections")],
         expect=[("error", "module-not-pe", "Source=Binary, ManySections", "DLL0")],
         says=[("module-not-pe", "it has 97 sections; the system's loader refuses more than 96")],
         install=("fails", "AddNumbers")),
    dict(name="module_not_pe", binaries=[lambda b: b + [("NotAModule", "Dll_.ini")]],
         ini=[in_section("DLL0", "Source=Binary, CheckModule", "Source=Binary, NotAModule")],
         expect=[("error", "module-not-pe", "Source=Binary, NotAModule", "DLL0")], install=("fails", "AddNumbers")),
    dict(name="local_module", ini=[in_section("DLL1", "Source=Binary, CheckModule", "Source=Local"),
                                   in_section("DLL1", "Module=check_module.dll", "Module=C:\\Modules\\check_module.dll"),
                                   in_section("DLL1", "Func=MakeGreeting", "Func=MakeGreetings")],
         expect=[("error", "no-export", "Func=MakeGreetings", "DLL1")], install=("fails", "MakeGreeting")),
    dict(name="startup_missing", actions=[schedule("ZelkStartup", None)],
         expect=[("error", "startup-missing", None, "")], install=("fails", "AddNumbers")),
    dict(name="startup_deferred", actions=[execute("ZelkStartup", "deferred")],
         expect=[("error", "startup-deferred", None, "")], install=("fails", "AddNumbers")),
    dict(name="startup_late", actions=[schedule("ZelkStartup", 1004)],
         expect=[("error", "startup-order", None, "DLL0"), ("error", "startup-order", None, "DLL1")],
         says=[("startup-order", "ZelkStartup (sequence 1004) is not before AddNumbers (DLL0, sequence 1002): the action "
                                 "finds no staged description file; sequence ZelkStartup below 1002")],
         install=("fails", "AddNumbers")),
    dict(name="cleanup_missing", actions=[schedule("ZelkCleanup", None)],
         expect=[("error", "cleanup-missing", None, "")], install=("leaves", "staged file")),
    dict(name="cleanup_early", actions=[schedule("ZelkCleanup", 4500)],
         expect=[("error", "cleanup-order", None, "DLL2"), ("error", "cleanup-order", None, "DLL3")],
         install=("fails", "AddInScript")),
    # An immediate action after clean-up fails without reading anything.
    dict(name="immediate_after_cleanup", actions=[schedule("DoubleCounter", 6620)],
         expect=[("error", "cleanup-order", None, "DLL2")],
         says=[("cleanup-order", "ZelkCleanup (sequence 6610) is not after DoubleCounter (DLL2, sequence 6620): clean-up "
                                 "has removed the description and the module copies when the action runs, which then "
                                 "fails; sequence ZelkCleanup above 6620")],
         install=("fails", "DoubleCounter")),
    dict(name="deferred_after_finalize", actions=[schedule("AddInScript", 6605)],
         expect=[("error", "deferred-after-finalize", "[DLL3]", "DLL3")], install=("never runs", "AddInScript", "DLL3")),
    dict(name="no_description", binaries=[remove_binary("Dll_.ini")],
         expect=[("error", "no-description", None, "")], install=("fails", "ZelkStartup")),
    # The words a stdcall function removes differ from those described: the stack test fails.
    dict(name="decoration_bytes", ini=[in_section("DLL0", "Func=AddNumbers", "Func=Decorated@12")],
         expect=[("error", "stack-bytes", "Func=Decorated@12", "DLL0")],
         says=[("stack-bytes", "message 2005); describe 3 argument words")], install=("fails", "AddNumbers")),
    dict(name="return_bytes", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=in, 2, NUMBER\nArg2=in, 3, NUMBER")],
         expect=[("error", "stack-bytes", "Func=AddNumbers", "DLL0")],
         says=[("stack-bytes", "removes 8 bytes by its return instruction, 12 are described")],
         install=("fails", "AddNumbers")),
    dict(name="cdecl_as_stdcall", ini=[in_section("DLL3", "Func=AddNumbers", "Func=CdeclSum")],
         expect=[("error", "stack-bytes", "Func=CdeclSum", "DLL3")], says=[("stack-bytes", "write Convention=cdecl")],
         install=("fails", "AddInScript")),
    # A buffer size is decimal digits from 2 (one character and the terminator) to 1048576.
    dict(name="buffer_size_small", ini=[replace_line("Arg1=out, [GREETING], STRING", "Arg1=out, [GREETING], STRING, 1")],
         expect=[("error", "buffer-size", "Arg1=out, [GREETING], STRING, 1", "DLL1")],
         says=[("buffer-size", "buffer size '1' is not a decimal number from 2 to 1048576")], install=("fails", "MakeGreeting")),
    dict(name="buffer_size_hex", ini=[replace_line("Arg1=out, [GREETING], STRING", "Arg1=out, [GREETING], STRING, 0x400")],
         expect=[("error", "buffer-size", "Arg1=out, [GREETING], STRING, 0x400", "DLL1")], install=("fails", "MakeGreeting")),
    dict(name="buffer_size_bounds", ini=[replace_line("Arg1=out, [GREETING], STRING", "Arg1=out, [GREETING], STRING, 1048576"),
                                         replace_line("Arg0=in, [USERNAME], STRING", "Arg0=in, [INITIAL], STRING, 2")],
         properties=[("INITIAL", "a")], expect=[], absent=["buffer-size"], install="ok"),
    # A GUID literal is the registry form inside delimiters: braces alone are taken as the delimiters.
    dict(name="guid_braces_only", ini=[in_section("DLL3", "Arg1=in, 22, NUMBER",
                                                  "Arg1=in, {6B29FC40-CA47-1067-B31D-00DD010662DA}, GUID")],
         expect=[("error", "bad-guid", "Arg1=in, {6B29FC40-CA47-1067-B31D-00DD010662DA}, GUID", "DLL3")],
         says=[("bad-guid", "is not a GUID in registry form between delimiters")], install=("fails", "AddInScript")),
    dict(name="guid_short", ini=[in_section("DLL3", "Arg1=in, 22, NUMBER", "Arg1=in, \"{6B29FC40-CA47-1067-B31D}\", GUID")],
         expect=[("error", "bad-guid", "Arg1=in, \"{6B29FC40-CA47-1067-B31D}\", GUID", "DLL3")], install=("fails", "AddInScript")),
    dict(name="guid_delimited", ini=[in_section("DLL3", "Arg1=in, 22, NUMBER",
                                                "Arg1=in, \"{6B29FC40-CA47-1067-B31D-00DD010662DA}\", GUID")],
         expect=[], absent=["bad-guid"], install="ok"),
    dict(name="last_error_not_property", ini=[in_section("DLL0", "Func=AddNumbers", "Func=AddNumbers\nLastError=ERR")],
         expect=[("error", "last-error-not-property", "LastError=ERR", "DLL0")],
         says=[("last-error-not-property", "'ERR' is not a property reference [NAME]")], install=("fails", "AddNumbers")),
    dict(name="last_error_property", ini=[in_section("DLL0", "Func=AddNumbers", "Func=AddNumbers\nLastError=[ERR]")],
         expect=[], absent=["last-error-not-property"], install="ok"),
    # Warnings: it would run, but not as meant.
    dict(name="silent_value", ini=[replace_line("Silent=Yes", "Silent=yes")],
         expect=[("warning", "silent-value", "Silent=yes", "DLL2")], install="ok"),
    dict(name="unknown_key", ini=[in_section("DLL1", "Func=MakeGreeting", "Func=MakeGreeting\nFucn=MakeGreeting")],
         expect=[("warning", "unknown-key", "Fucn=MakeGreeting", "DLL1")], install="ok"),
    dict(name="key_with_blank", ini=[in_section("DLL3", "Arg1=in, 22, NUMBER", "Arg1=in, 22, NUMBER\nArg 2=in, 1, NUMBER")],
         expect=[("warning", "unknown-key", "Arg 2=in, 1, NUMBER", "DLL3")], install="ok"),
    dict(name="argument_gap", ini=[in_section("DLL3", "Arg1=in, 22, NUMBER", "Arg1=in, 22, NUMBER\nArg3=in, 1, NUMBER")],
         expect=[("warning", "arg-gap", "Arg3=in, 1, NUMBER", "DLL3")], install="ok"),
    # Each entry that would write back, at its own line.
    dict(name="deferred_return", ini=[in_section("DLL3", "Func=AddNumbers", "Func=AddNumbers\nReturn=[SCRIPTSUM], NUMBER")],
         expect=[("warning", "deferred-writeback", "Return=[SCRIPTSUM], NUMBER", "DLL3")], install="ok"),
    # The script reads [USERNAME] too, which Windows leaves empty there (Wine gives its value).
    dict(name="deferred_out", actions=[add_action("GreetInScript", "DLL1", "deferred", 4002)],
         expect=[("warning", "deferred-writeback", "Arg1=out, [GREETING], STRING", "DLL1"),
                 ("error", "script-property", "Arg0=in, [USERNAME], STRING", "DLL1")], install="ok"),
    # An out NUMBER is read and never written back: nothing to warn about.
    dict(name="deferred_out_number", ini=[in_section("DLL3", "Arg1=in, 22, NUMBER", "Arg1=out, [UNUSED], NUMBER")],
         expect=[], absent=["deferred-writeback"], install="ok"),
    dict(name="deferred_inout_number", ini=[in_section("DLL3", "Arg1=in, 22, NUMBER", "Arg1=inout, [CustomActionData], NUMBER")],
         properties=[("AddInScript", "22")],
         expect=[], absent=["deferred-writeback"], install="ok"),
    dict(name="installed_too_early", actions=[schedule("DoubleCounter", 1004)],
         expect=[("warning", "installed-before-files", "Source=Installed, CheckModuleFile", "DLL2")],
         install=("fails", "DoubleCounter")),
    # Mistakes that authors make, each seeded once.
    # A text without delimiters loses its first and last characters.
    dict(name="literal_undelimited", ini=[replace_line("Arg0=in, [USERNAME], STRING", "Arg0=in, TEMP, STRING")],
         expect=[("warning", "literal-delimiters", "Arg0=in, TEMP, STRING", "DLL1")],
         says=[("literal-delimiters", "the function gets 'EM'; write \"TEMP\" for the text itself, or [TEMP] for the property's value")],
         install="ok"),
    dict(name="literal_half_reference", ini=[replace_line("Arg0=in, [USERNAME], STRING", "Arg0=in, [USERNAME]!, WSTRING")],
         expect=[("warning", "literal-delimiters", "Arg0=in, [USERNAME]!, WSTRING", "DLL1")],
         says=[("literal-delimiters", "gets 'USERNAME]'")], install="ok"),
    dict(name="literal_delimited", ini=[replace_line("Arg0=in, [USERNAME], STRING", "Arg0=in, \"an author\", STRING"),
                                        in_section("DLL1", "Arg1=out, [GREETING], STRING", "Arg1=out, [GREETING], STRING\n"
                                                   "Arg2=in, |x|, WSTRING")],
         expect=[("error", "stack-bytes", "Func=MakeGreeting", "DLL1")], absent=["literal-delimiters"],
         install=("fails", "MakeGreeting")),
    # The entry's value ends at an apostrophe or a comma: the type the action reads is lost.
    dict(name="literal_apostrophe", ini=[replace_line("Arg0=in, [USERNAME], STRING", "Arg0=in, \"it's me\", STRING")],
         expect=[("error", "value-punctuation", "Arg0=in, \"it's me\", STRING", "DLL1")],
         says=[("value-punctuation", "holds an apostrophe: a value ends at the first comma or apostrophe")],
         absent=["unknown-type"], install=("fails", "MakeGreeting")),
    dict(name="literal_comma", ini=[replace_line("Arg0=in, [USERNAME], STRING", "Arg0=in, \"Acme, Inc.\", STRING")],
         expect=[("error", "value-punctuation", "Arg0=in, \"Acme, Inc.\", STRING", "DLL1")],
         says=[("value-punctuation", "holds 3 commas where its pattern has 2")], absent=["unknown-type"],
         install=("fails", "MakeGreeting")),
    dict(name="func_blank", ini=[in_section("DLL0", "Func=AddNumbers", "Func= AddNumbers")],
         expect=[("error", "func-blank", "Func= AddNumbers", "DLL0")],
         says=[("func-blank", "has a blank at its start, which is part of the name and no export has: write Func=AddNumbers")],
         absent=["no-export"], install=("fails", "AddNumbers")),
    dict(name="type_of_c", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=in, 2, DWORD")],
         expect=[("error", "unknown-type", "Arg1=in, 2, DWORD", "DLL0")],
         says=[("unknown-type", "unknown type 'DWORD': the types are NUMBER, STRING, WSTRING, POINTER, null_pointer "
                                "(letter case counts); for DWORD write NUMBER")], install=("fails", "AddNumbers")),
    dict(name="type_case", ini=[in_section("DLL1", "Arg0=in, [USERNAME], STRING", "Arg0=in, [USERNAME], wstring")],
         expect=[("error", "unknown-type", "Arg0=in, [USERNAME], wstring", "DLL1")],
         says=[("unknown-type", "; write WSTRING")], install=("fails", "MakeGreeting")),
    # The installation script reads CustomActionData alone: other properties are empty on
    # Windows, while Wine still gives their values.
    dict(name="script_property", ini=[in_section("DLL3", "Arg0=in, 20, NUMBER", "Arg0=in, [INSTALLDIR], NUMBER")],
         expect=[("error", "script-property", "Arg0=in, [INSTALLDIR], NUMBER", "DLL3")],
         says=[("script-property", "[INSTALLDIR] is empty on Windows")], install=("ok under Wine", "AddInScript")),
    # The action's own property: a value the package gives it before start-up reaches the
    # action as CustomActionData; one set after start-up replaces the hand-over record.
    dict(name="script_data_before_startup", ini=[in_section("DLL3", "Arg0=in, 20, NUMBER", "Arg0=in, [CustomActionData], NUMBER")],
         set_properties=[("SetScriptData", "AddInScript", "20", 999)], expect=[], absent=["property-unset"], install="ok"),
    dict(name="script_data_row", ini=[in_section("DLL3", "Arg0=in, 20, NUMBER", "Arg0=in, [CustomActionData], NUMBER")],
         properties=[("AddInScript", "20")], expect=[], absent=["property-unset"], install="ok"),
    dict(name="script_data_after_startup", ini=[in_section("DLL3", "Arg0=in, 20, NUMBER", "Arg0=in, [CustomActionData], NUMBER")],
         set_properties=[("SetScriptData", "AddInScript", "20", 1010)],
         expect=[("error", "handover-replaced", None, "DLL3")], absent=["property-unset"],
         says=[("handover-replaced", "set-property action SetScriptData (sequence 1010) sets property AddInScript after "
                                     "ZelkStartup (sequence 1001)")], install=("fails", "AddInScript")),
    dict(name="script_data_unset", ini=[in_section("DLL3", "Arg0=in, 20, NUMBER", "Arg0=in, [CustomActionData], NUMBER")],
         expect=[("note", "property-unset", "Arg0=in, [CustomActionData], NUMBER", "DLL3")],
         says=[("property-unset", "gives property AddInScript (named like the action) no value")], install="ok"),
    # A set-property action that no row schedules gives nothing: the command line cannot stand
    # in for it either (start-up replaces what the package does not give).
    dict(name="script_data_set_unscheduled", ini=[in_section("DLL3", "Arg0=in, 20, NUMBER", "Arg0=in, [CustomActionData], NUMBER")],
         set_properties=[("SetScriptData", "AddInScript", "20", None)],
         expect=[("note", "property-unset", "Arg0=in, [CustomActionData], NUMBER", "DLL3")],
         says=[("property-unset", "gives property AddInScript (named like the action) no value before ZelkStartup "
                                  "(sequence 1001), whose record the action takes: the action reads it as empty")],
         install="ok"),
    # Start-up sequenced once more after a set-property action gives the action its value.
    dict(name="script_data_startup_again", ini=[in_section("DLL3", "Arg0=in, 20, NUMBER", "Arg0=in, [CustomActionData], NUMBER")],
         set_properties=[("SetScriptData", "AddInScript", "20", 1010)],
         actions=[add_action("ZelkStartupAgain", "ZelkStartup", "immediate", 1011)],
         expect=[], absent=["property-unset", "handover-replaced"], install="ok"),
    dict(name="script_data_after_second_startup",
         ini=[in_section("DLL3", "Arg0=in, 20, NUMBER", "Arg0=in, [CustomActionData], NUMBER")],
         set_properties=[("SetScriptData", "AddInScript", "20", 1012)],
         actions=[add_action("ZelkStartupAgain", "ZelkStartup", "immediate", 1011)],
         expect=[("error", "handover-replaced", None, "DLL3")], absent=["property-unset"],
         says=[("handover-replaced", "after ZelkStartup (sequence 1011) gave it the hand-over record: in-script action "
                                     "AddInScript then fails (CustomActionData holds no hand-over record); sequence "
                                     "SetScriptData before ZelkStartup (sequence 1011), or ZelkStartup once more after SetScriptData and "
                                     "before AddInScript (sequence 4001) (a second CustomAction row that runs "
                                     "ZelkStartup), whose record then carries its value as CustomActionData")],
         install=("fails", "AddInScript")),
    # A Zelk action that writes an in-script action's property back after start-up replaces the
    # record too; start-up once more after it hands its value over.
    dict(name="script_data_written_after_startup", ini=[replace_line("Return=[SUM], NUMBER", "Return=[AddInScript], NUMBER")],
         expect=[("error", "handover-replaced", None, "DLL3")],
         says=[("handover-replaced", "Zelk action AddNumbers (DLL0, sequence 1002) writes property AddInScript after "
                                     "ZelkStartup (sequence 1001) gave it the hand-over record")],
         install=("fails", "AddInScript")),
    dict(name="script_data_written_then_startup_again",
         ini=[replace_line("Return=[SUM], NUMBER", "Return=[AddInScript], NUMBER"),
              in_section("DLL3", "Arg0=in, 20, NUMBER", "Arg0=in, [CustomActionData], NUMBER")],
         actions=[add_action("ZelkStartupAgain", "ZelkStartup", "immediate", 1005)],
         expect=[], absent=["property-unset", "handover-replaced"], install="ok"),
    # The record carries what a set-property action makes of [SUM], formatted by start-up: an
    # immediate action that sets SUM after start-up comes too late for it.
    dict(name="script_data_stale", ini=[in_section("DLL3", "Arg0=in, 20, NUMBER", "Arg0=in, [CustomActionData], NUMBER")],
         set_properties=[("SetScriptData", "AddInScript", "[SUM]", 999)],
         expect=[("warning", "handover-stale", "Arg0=in, [CustomActionData], NUMBER", "DLL3")],
         says=[("handover-stale", "CustomActionData of AddInScript is the value of set-property action SetScriptData, "
                                  "[SUM] formatted by ZelkStartup (sequence 1001), before AddNumbers (DLL0, sequence "
                                  "1002) sets property SUM: it gets the value from before DLL0 ran; sequence "
                                  "ZelkStartup again after DLL0")],
         install="ok"),
    dict(name="script_data_stale_mended", ini=[in_section("DLL3", "Arg0=in, 20, NUMBER", "Arg0=in, [CustomActionData], NUMBER")],
         set_properties=[("SetScriptData", "AddInScript", "[SUM]", 999)],
         actions=[add_action("ZelkStartupAgain", "ZelkStartup", "immediate", 1005)],
         expect=[], absent=["handover-stale"], install="ok"),
    # A 32-bit Zelk row in an x64 package: the row is named, and the x64 module is not blamed;
    # the 32-bit modules of the other sections are.
    dict(name="zelk_row_x86", arch="x64", binaries=[lambda b: b + [("CheckModule64", "check_module64.dll")]],
         ini=[in_section("DLL0", "Source=Binary, CheckModule", "Source=Binary, CheckModule64")],
         expect=[("error", "zelk-machine", None, ""),
                 ("error", "module-machine", "Source=Binary, CheckModule", "DLL1"),
                 ("error", "module-machine", "Module=check_module.dll", "DLL2"),
                 ("error", "module-machine", "Source=Binary, CheckModule", "DLL3")],
         says=[("zelk-machine", "Binary row 'ZelkBinary' (the Zelk row of ZelkStartup) is an x86 module in a package "
                                "for x64: carry Zelk64.dll in that row"),
               ("module-machine", "the package is for x64, where Zelk64.dll runs as x64")],
         install=("refused",)),
    # In-script actions run in InstallExecuteSequence, between InstallInitialize and InstallFinalize.
    # Windows fails such an action (no script is being written: message 2762); Wine runs it.
    dict(name="deferred_before_initialize", actions=[schedule("AddInScript", 1004)],
         expect=[("error", "deferred-before-initialize", "[DLL3]", "DLL3")], install=("ok under Wine", "AddInScript")),
    # A quiet installation runs neither the UI nor the admin sequence: nothing shows there.
    dict(name="script_in_ui_sequence", other_sequences=[("InstallUISequence", "AddInScript", 1100)],
         expect=[("error", "script-outside-execute", None, "DLL3")], install=("not run by /i /qn", "InstallUISequence")),
    dict(name="script_in_admin_sequence", other_sequences=[("AdminExecuteSequence", "AddInScript", 4001)],
         expect=[("error", "script-outside-execute", None, "DLL3")],
         says=[("script-outside-execute", "in-script action AddInScript is sequenced in AdminExecuteSequence (sequence 4001)")],
         install=("not run by /i /qn", "AdminExecuteSequence")),
    dict(name="immediate_in_ui_sequence", other_sequences=[("InstallUISequence", "AddNumbers", 1100)],
         expect=[], absent=["script-outside-execute"], install="ok"),
    # Names in a sequence that nothing answers to: the action meant is never run.
    dict(name="sequence_unknown_action",
         sql=["INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('addNumbers', '', 1004)"],
         expect=[("warning", "unknown-sequence-action", None, "")],
         says=[("unknown-sequence-action", "InstallExecuteSequence names 'addNumbers' (sequence 1004), which is no standard "
                                           "action, custom action of the package (the custom action 'AddNumbers' differs "
                                           "in letter case)")], install="ok"),
    # Texts of the package and of the description file that hold a line break and a line of
    # the report's own form, or a terminal's escape sequence: the text report shows them
    # escaped, one line per finding, and no forged finding (forged: lines it must not hold;
    # shows: the escaped text a finding line holds).
    dict(name="sequence_name_forges_a_line",
         sql=["INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('x\n%s\ny', '', 1004)"
              % FORGED_LINE],
         expect=[("warning", "unknown-sequence-action", None, "")],
         says=[("unknown-sequence-action", "InstallExecuteSequence names 'x\n%s\ny'" % FORGED_LINE)],
         forged=[FORGED_LINE, "y' (sequence 1004)"], shows="names 'x\\n%s\\ny' (sequence 1004)" % FORGED_LINE,
         install="ok"),
    # In a file of CR LF lines an LF alone belongs to its line, and so to the value. (An
    # immediate action: the log names an in-script action with its CustomActionData, whose
    # line breaks would split the line that tells how the action ended.)
    dict(name="entry_value_forges_a_line",
         ini=[in_section("DLL0", "Func=AddNumbers",
                         "Func=AddNumbers\nConvention=x" + LONE_LF + FORGED_LINE + LONE_LF + "\x1b[2K\ry")],
         expect=[("error", "unknown-token", "Convention=x" + LONE_LF + FORGED_LINE + LONE_LF + "\x1b[2K\ry", "DLL0")],
         forged=[FORGED_LINE], shows="'x\\n%s\\n\\x1b[2K\\ry'" % FORGED_LINE, install=("fails", "AddNumbers")),
    dict(name="ui_sequence_unknown_action", other_sequences=[("InstallUISequence", "CostInitialize", 800)],
         sql=["INSERT INTO `InstallUISequence` (`Action`, `Condition`, `Sequence`) VALUES ('WelcomeDlg', '', 1100)"],
         expect=[("warning", "unknown-sequence-action", None, "")], says=[("unknown-sequence-action", "or dialog")],
         install=("not run by /i /qn", "InstallUISequence")),
    dict(name="ui_sequence_dialog", other_sequences=[("InstallUISequence", "CostInitialize", 800)],
         sql=["CREATE TABLE `Dialog` (`Dialog` CHAR(72) NOT NULL PRIMARY KEY `Dialog`)",
              "INSERT INTO `Dialog` (`Dialog`) VALUES ('WelcomeDlg')",
              "INSERT INTO `InstallUISequence` (`Action`, `Condition`, `Sequence`) VALUES ('WelcomeDlg', '', 1100)"],
         expect=[], absent=["unknown-sequence-action"], install=("not run by /i /qn", "InstallUISequence")),
    # Types that no DLL action has: the installer's validation refuses them; Wine runs the action.
    dict(name="action_type_script_bit", sql=["UPDATE `CustomAction` SET `Type` = 6145 WHERE `Action` = 'AddNumbers'"],
         expect=[("warning", "action-type", None, "DLL0")],
         says=[("action-type", "custom action AddNumbers has type 6145 (0x1801): bits 0x1000 are no option of a DLL "
                               "action (0x1000 is for scripts alone); the installer's own validation refuses it, and what the installer does with it is not defined: write 2049")],
         install="ok"),
    dict(name="action_type_rollback_commit", sql=["UPDATE `CustomAction` SET `Type` = 3841 WHERE `Action` = 'AddInScript'"],
         expect=[("warning", "action-type", None, "DLL3")], says=[("action-type", "write 3073 (0xC01)")], install="ok"),
    # Rollback (0x500) and commit (0x600) are kinds of in-script action: only both scheduling
    # bits together with 0x400 are none.
    dict(name="action_type_rollback_and_commit_actions",
         actions=[add_action("RollbackAdd", "DLL3", "deferred", 4000), add_action("CommitAdd", "DLL3", "deferred", 4002)],
         sql=["UPDATE `CustomAction` SET `Type` = 3329 WHERE `Action` = 'RollbackAdd'",
              "UPDATE `CustomAction` SET `Type` = 3585 WHERE `Action` = 'CommitAdd'"],
         expect=[], absent=["action-type"], install="ok"),
    # An installed module's folder is known once costing has run.
    # An installed module's folder is known once costing has run: under Wine from
    # CostInitialize on (the action fails to load the file, not there yet), on Windows after
    # CostFinalize; before CostInitialize the file key names no folder.
    dict(name="installed_before_costing", actions=[schedule("DoubleCounter", 999), schedule("ZelkStartup", 998)],
         expect=[("error", "installed-before-costing", "Source=Installed, CheckModuleFile", "DLL2")],
         says=[("installed-before-costing", "under Wine, which finds target folders from CostInitialize (800) on, "
                                            "the action fails with message 2003 naming the module's target path")],
         absent=["installed-before-files"], install=("fails", "DoubleCounter"),
         logs=[r"DLL2: failed: File '[^']*check_module\.dll' can not be found"]),
    dict(name="installed_before_cost_initialize", actions=[schedule("DoubleCounter", 799), schedule("ZelkStartup", 798)],
         expect=[("error", "installed-before-costing", "Source=Installed, CheckModuleFile", "DLL2")],
         says=[("installed-before-costing", "the installer knows no target folder yet, and the action fails with "
                                            "message 2012 (so Wine does before CostInitialize (800)")],
         absent=["installed-before-files"], install=("fails", "DoubleCounter"),
         logs=[r"DLL2: failed: File key 'CheckModuleFile' is invalid\."]),
    # A module built without -static imports the compiler's runtime DLLs, which Windows lacks:
    # from a Binary row's temporary copy the loader finds only system DLLs.
    dict(name="module_imports_runtime", binaries=[lambda b: b + [("CrtModule", "crt_module.dll")]],
         ini=[in_section("DLL0", "Source=Binary, CheckModule", "Source=Binary, CrtModule")],
         expect=[("warning", "missing-import", "Source=Binary, CrtModule", "DLL0")],
         says=[("missing-import", "Binary row 'CrtModule' imports 'libgcc_s_dw2-1.dll', 'libstdc++-6.dll', which are no "
                                  "system DLLs of x86")], absent=["imports-not-checked"], install=("fails", "AddNumbers")),
    dict(name="module_imports_unread", binaries=[lambda b: b + [("CrtModule", "crt_module.dll")]],
         ini=[in_section("DLL0", "Source=Binary, CheckModule", "Source=Binary, CrtModule")], args=["--system-dir", "empty"],
         expect=[("note", "imports-not-checked", "Source=Binary, CrtModule", "DLL0")],
         says=[("imports-not-checked", "imports 'KERNEL32.dll', 'msvcrt.dll', 'libgcc_s_dw2-1.dll', 'libstdc++-6.dll'")],
         absent=["missing-import"], install=("fails", "AddNumbers")),
    # Notes.
    dict(name="unused_section", ini=[append("\n[DLL7]\nModule=check_module.dll\nSource=Binary, CheckModule\nFunc=DoubleInPlace\n"
                                                 "Arg0=inout, [COUNTER], POINTER\n")],
         expect=[("note", "unused-section", "[DLL7]", "DLL7")], install="ok"),
    # A system DLL given by its name is read from the system folder of the package's width (on
    # Linux, Wine's DLLs); a folder without one leaves it unchecked, and says so.
    dict(name="local_system_dll", ini=SYSTEM_CALL("kernel32.dll", "GetTickCount"),
         expect=[], absent=["module-not-found"], install="ok"),
    dict(name="local_system_dll_path", ini=SYSTEM_CALL("C:\\Windows\\System32\\KERNEL32.DLL", "GetTickCount"),
         expect=[], absent=["module-not-found"], install="ok"),
    dict(name="local_system_misspelt", ini=SYSTEM_CALL("kernel32.dll", "GetComputerNameAA", 2),
         expect=[("error", "no-export", "Func=GetComputerNameAA", "DLL0")],
         says=[("no-export", "'GetComputerNameAA' is not exported by 'kernel32.dll' ("),
               ("no-export", "(it exports 'GetComputerNameA')")], install=("fails", "AddNumbers")),
    dict(name="local_system_unread", ini=SYSTEM_CALL("kernel32.dll", "GetComputerNameAA", 2), args=["--system-dir", "empty"],
         expect=[("note", "module-not-found", "Module=kernel32.dll", "DLL0")],
         says=[("module-not-found", "no system folder to read 'kernel32.dll' from")], install=("fails", "AddNumbers")),
    # A misspelt system function: the nearest export is named, and where the headers put it.
    dict(name="export_transposed", ini=SYSTEM_CALL("ntdll.dll", "RtlGetVersoin", 1),
         expect=[("error", "no-export", "Func=RtlGetVersoin", "DLL0")],
         says=[("no-export", "(it exports 'RtlGetVersion')")], install=("fails", "AddNumbers")),
    dict(name="export_two_edits", ini=SYSTEM_CALL("ntdll.dll", "RtlGetVerzoin", 1),
         expect=[("error", "no-export", "Func=RtlGetVerzoin", "DLL0")],
         says=[("no-export", "(it exports 'RtlGetVersion')")], install=("fails", "AddNumbers")),
    dict(name="export_other_dll", ini=[SECTION("DLL0", local("kernel32.dll", "RtlGetVersion", "Success=zero",
                                                             "Return=[SUM], NUMBER", "Arg0=out, Version, STRUCT"),
                                               VERSION_INFO_EX)],
         expect=[("error", "no-export", "Func=RtlGetVersion", "DLL0")],
         says=[("no-export", "; the Windows headers declare RtlGetVersion for ntdll.dll")], install=("fails", "AddNumbers")),
    # Calls of system DLLs against the prototypes of the Windows headers: the words (which
    # kernel32's stubs and forwarders leave the return-instruction scan no verdict on), the
    # convention, the kinds of text, the layouts of structures.
    dict(name="prototype_words", ini=[SECTION("DLL0", local("kernel32.dll", "GetDiskFreeSpaceExW", *DISK_FREE,
                                                            "Arg3=in, 0, NUMBER"))],
         expect=[], absent=["argument-count", "stack-bytes"], install="ok"),
    dict(name="prototype_words_missing", ini=[SECTION("DLL0", local("kernel32.dll", "GetDiskFreeSpaceExW", *DISK_FREE))],
         expect=[("error", "argument-count", "Func=GetDiskFreeSpaceExW", "DLL0")],
         says=[("argument-count", "GetDiskFreeSpaceExW takes 4 argument words, as fileapi.h declares it (WINBOOL "
                                  "GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, "),
               ("argument-count", "3 are described: at 32 bits the call fails its stack test (message 2005)")],
         install=("fails", "AddNumbers"), logs=[r"DLL0: unbalanced stack: GetDiskFreeSpaceExW removed 16 of 12"]),
    dict(name="prototype_words_ansi", ini=[SECTION("DLL0", local("kernel32.dll", "GetEnvironmentVariableA",
                                                                 "Return=[PATHLEN], NUMBER", 'Arg0=in, "PATH", STRING',
                                                                 "Arg1=out, [PATHVALUE], STRING"))],
         expect=[("error", "argument-count", "Func=GetEnvironmentVariableA", "DLL0")],
         says=[("argument-count", "takes 3 argument words")], install=("fails", "AddNumbers")),
    # A LARGE_INTEGER by value takes two words at 32 bits, one at 64.
    dict(name="prototype_words_by_value", ini=[SECTION("DLL0", local("kernel32.dll", "SetFilePointerEx", "Success=any",
                                                                     *DISK_FREE, "Arg3=in, 0, NUMBER",
                                                                     "Arg4=in, 0, NUMBER"))],
         expect=[], absent=["argument-count"], install="ok"),
    dict(name="prototype_words_by_value_64", ini=[SECTION("DLL0", local("kernel32.dll", "SetFilePointerEx", "Success=any",
                                                                        *DISK_FREE, "Arg3=in, 0, NUMBER"))],
         expect=[("error", "argument-count", "Func=SetFilePointerEx", "DLL0")],
         says=[("argument-count", "takes 5 argument words (LARGE_INTEGER liDistanceToMove by value takes 2)")],
         install=("fails", "AddNumbers")),
    dict(name="prototype_cdecl_for_stdcall", ini=[SECTION("DLL0", local("kernel32.dll", "GetDiskFreeSpaceExW",
                                                                        "Convention=cdecl", *DISK_FREE,
                                                                        "Arg3=in, 0, NUMBER"))],
         expect=[("error", "prototype-convention", "Convention=cdecl", "DLL0")],
         says=[("prototype-convention", "fileapi.h declares GetDiskFreeSpaceExW WINAPI (stdcall)")],
         install=("fails", "AddNumbers")),
    dict(name="prototype_stdcall_for_cdecl", ini=[SECTION("DLL0", local("user32.dll", "wsprintfA", "Return=[SUM], NUMBER",
                                                                        "Arg0=out, [PRINTED], STRING",
                                                                        'Arg1=in, "x", STRING'))],
         expect=[("error", "prototype-convention", "Func=wsprintfA", "DLL0")],
         says=[("prototype-convention", "winuser.h declares wsprintfA cdecl (it takes a variable number of arguments)")],
         absent=["stack-bytes"], install=("fails", "AddNumbers")),
    dict(name="prototype_cdecl", ini=[SECTION("DLL0", local("user32.dll", "wsprintfA", "Convention=cdecl",
                                                            "Return=[SUM], NUMBER", "Arg0=out, [PRINTED], STRING",
                                                            'Arg1=in, "x", STRING'))],
         expect=[], absent=["prototype-convention", "argument-count"], install="ok", logs=[r'DLL0: property PRINTED = "x"']),
    # A wide function given an ANSI buffer: the text comes back cut to its first character.
    dict(name="text_kind_prototype", ini=[SECTION("DLL0", local("kernel32.dll", "GetEnvironmentVariableW", *PATH_W,
                                                                "Arg1=out, [PATHVALUE], STRING, 4096",
                                                                "Arg2=in, 4096, NUMBER"))],
         expect=[("warning", "text-kind", "Arg1=out, [PATHVALUE], STRING, 4096", "DLL0")],
         says=[("text-kind", "STRING is given, but GetEnvironmentVariableW takes a wide text there (LPWSTR lpBuffer)")],
         install="ok", logs=[r'DLL0: property PATHVALUE = "C"']),
    dict(name="text_kind_prototype_matches", ini=[SECTION("DLL0", local("kernel32.dll", "GetEnvironmentVariableW", *PATH_W,
                                                                        "Arg1=out, [PATHVALUE], WSTRING, 4096",
                                                                        "Arg2=in, 4096, NUMBER"))],
         expect=[], absent=["text-kind"], install="ok", logs=[r'DLL0: property PATHVALUE = "C:\\[^"]+;']),
    # The package's own module: the name's last letter says the kind of text.
    dict(name="text_kind_by_name", ini=[SECTION("DLL0", ["Module=check_module.dll", "Source=Binary, CheckModule",
                                                         "Func=TextLengthW", "Return=[SUM], NUMBER",
                                                         "Arg0=in, [USERNAME], STRING"])],
         expect=[("warning", "text-kind", "Arg0=in, [USERNAME], STRING", "DLL0")],
         says=[("text-kind", "TextLengthW ends in W, as the functions that take wide texts (UTF-16) do")],
         install="ok", logs=[r'DLL0: property SUM = "3"']),
    dict(name="text_kind_by_name_ansi", ini=[SECTION("DLL0", ["Module=check_module.dll", "Source=Binary, CheckModule",
                                                              "Func=TextLengthA", "Return=[SUM], NUMBER",
                                                              "Arg0=in, [USERNAME], WSTRING"])],
         expect=[("warning", "text-kind", "Arg0=in, [USERNAME], WSTRING", "DLL0")], install="ok",
         logs=[r'DLL0: property SUM = "1"']),
    dict(name="text_kind_by_name_matches", ini=[SECTION("DLL0", ["Module=check_module.dll", "Source=Binary, CheckModule",
                                                                 "Func=TextLengthW", "Return=[SUM], NUMBER",
                                                                 "Arg0=in, [USERNAME], WSTRING"])],
         expect=[], absent=["text-kind"], install="ok", logs=[r'DLL0: property SUM = "6"']),
    # A blank for the comma before a buffer size: the buffer keeps its 1024 characters.
    dict(name="text_after_type", ini=[replace_line("Arg1=out, [GREETING], STRING", "Arg1=out, [GREETING], STRING 4096")],
         expect=[("warning", "text-after-type", "Arg1=out, [GREETING], STRING 4096", "DLL1")],
         says=[("text-after-type", "'4096' after the type is never read: the buffer has the default 1024 units, and a "
                                   "longer text overruns it; fields are separated by commas: write 'STRING, 4096'")],
         install="ok", logs=[r"DLL1: Arg1: '4096' after the type is not read"]),
    dict(name="text_after_type_comma", ini=[replace_line("Arg1=out, [GREETING], STRING", "Arg1=out, [GREETING], STRING, 4096")],
         expect=[], absent=["text-after-type"], install="ok"),
    # A layout against the header's structure: a u64 where MEMORYSTATUSEX has a DWORD, which
    # moves every field after it (GlobalMemoryStatusEx refuses the size), a wchar[126] where
    # OSVERSIONINFOW has 128 (so does
    # GetVersionExW); a layout may go on past the structure that the prototype names, as
    # OSVERSIONINFOEXW for RtlGetVersion.
    dict(name="layout_header", ini=[SECTION("DLL0", local("kernel32.dll", "GlobalMemoryStatusEx", "Return=[SUM], NUMBER",
                                                          "Arg0=out, MemoryStatus, STRUCT"),
                                            MEMORY_STATUS % "Field1=u64, [MEMLOAD]")],
         expect=[("error", "layout-header", "Field1=u64, [MEMLOAD]", "MemoryStatus")],
         says=[("layout-header", "Field1 (u64) starts at 8, after a gap that holds dwMemoryLoad (u32 at 4 .. 8), which "
                                 "no field of the layout holds")],
         install=("fails", "AddNumbers")),
    dict(name="layout_header_matches", ini=[SECTION("DLL0", local("kernel32.dll", "GlobalMemoryStatusEx",
                                                                  "Return=[SUM], NUMBER", "Arg0=out, MemoryStatus, STRUCT"),
                                                    MEMORY_STATUS % "Field1=u32, [MEMLOAD]")],
         expect=[], absent=["layout-header"], install="ok", logs=[r'DLL0: property TOTALPHYS = "[1-9][0-9]*"']),
    dict(name="layout_header_text", ini=[SECTION("DLL0", local("kernel32.dll", "GetVersionExW", "Return=[SUM], NUMBER",
                                                               "Arg0=out, Version, STRUCT"),
                                                 VERSION_INFO.replace("wchar[128]", "wchar[126]"))],
         expect=[("error", "layout-header", "Field5=wchar[126]", "Version")],
         says=[("layout-header", "Field5 (wchar[126]) ends at 272, inside szCSDVersion (wchar[128] at 20 .. 276)")],
         install=("fails", "AddNumbers")),
    dict(name="layout_header_extended", ini=[SECTION("DLL0", local("ntdll.dll", "RtlGetVersion", "Success=zero",
                                                                   "Return=[SUM], NUMBER",
                                                                   "Arg0=out, Version, STRUCT"), VERSION_INFO_EX)],
         expect=[], absent=["layout-header"], install="ok", logs=[r'DLL0: property OSMAJOR = "\d+"']),
    # u32 where SYSTEM_INFO has pointers: right at 32 bits, wrong at 64 (below), where the
    # structure is 8 bytes too small.
    dict(name="layout_header_32", ini=[SECTION("DLL0", local("kernel32.dll", "GetNativeSystemInfo", "Success=any",
                                                             "Arg0=out, SystemInfo, STRUCT"),
                                               SYSTEM_INFO % ("u32", "u32"))],
         expect=[], absent=["layout-header"], install="ok"),
    dict(name="predefined_key_32", ini=[SECTION("DLL0", local("advapi32.dll", "RegOpenKeyExA", "Success=zero",
                                                              "Return=[SUM], NUMBER", "Arg0=in, 0x80000002, NUMBER",
                                                              *REG_OPEN))],
         expect=[], absent=["handle-literal"], install="ok"),
    # x64 packages, installed by the x64 tree's run in its 64-bit prefix.
    dict(name="clean_64", width=64, expect=[], install="ok"),
    dict(name="predefined_key_64", width=64, ini=[SECTION("DLL0", local("advapi32.dll", "RegOpenKeyExA", "Success=zero",
                                                                        "Return=[SUM], NUMBER",
                                                                        "Arg0=in, 0x80000002, NUMBER", *REG_OPEN))],
         expect=[("warning", "handle-literal", "Arg0=in, 0x80000002, NUMBER", "DLL0")],
         says=[("handle-literal", "0x80000002 for HKEY hKey: Zelk64.dll passes it zero-extended (0x0000000080000002)"),
               ("handle-literal", "HKEY_LOCAL_MACHINE is -2147483646 at both widths: write that")],
         install=("ok under Wine", "AddNumbers")),
    dict(name="predefined_key_signed_64", width=64,
         ini=[SECTION("DLL0", local("advapi32.dll", "RegOpenKeyExA", "Success=zero", "Return=[SUM], NUMBER",
                                    "Arg0=in, -2147483646, NUMBER", *REG_OPEN))],
         expect=[], absent=["handle-literal"], install="ok"),
    dict(name="layout_header_64", width=64, ini=[SECTION("DLL0", local("kernel32.dll", "GetNativeSystemInfo", "Success=any",
                                                                       "Arg0=out, SystemInfo, STRUCT"),
                                                         SYSTEM_INFO % ("u32", "u32"))],
         expect=[("error", "layout-header", "Field3=u32", "SystemInfo")],
         says=[("layout-header", "Field3 (u32) ends at 12, inside lpMinimumApplicationAddress (ptr at 8 .. 16)")],
         install=("fails", "AddNumbers")),
    dict(name="layout_header_64_matches", width=64,
         ini=[SECTION("DLL0", local("kernel32.dll", "GetNativeSystemInfo", "Success=any", "Arg0=out, SystemInfo, STRUCT"),
                      SYSTEM_INFO % ("ptr", "ptr"))],
         expect=[], absent=["layout-header"], install="ok", logs=[r'DLL0: property PAGESIZE = "4096"']),
    # Structures: a STRUCT argument and its layout section.
    # [PAIRPTR] is read, and given its value by the same inout structure's write-back.
    dict(name="struct_clean", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=inout, Pair, STRUCT"),
                                   append("\n[Pair]\nPack=4\nField0=u32, 2\nField1=ptr, [PAIRPTR]\nField2=wchar[4], 'abc'\n")],
         expect=[], absent=["property-unset"], install="ok"),
    dict(name="struct_in_script", ini=[in_section("DLL3", "Arg1=in, 22, NUMBER", "Arg1=in, pair, STRUCT"),
                                       append("\n[Pair]\nField0=u32, 22\n")],
         expect=[], install="ok"),
    dict(name="struct_unknown_field_type", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=in, Pair, STRUCT"),
                                                append("\n[Pair]\nField0=u32\nField1=f64\n")],
         expect=[("error", "field-type", "Field1=f64", "Pair")], says=[("field-type", "(message 2002)")],
         install=("fails", "AddNumbers")),
    dict(name="struct_bad_count", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=in, Pair, STRUCT"),
                                       append("\n[Pair]\nField0=char[0]\n")],
         expect=[("error", "field-count", "Field0=char[0]", "Pair")], says=[("field-count", "(message 2002)")],
         install=("fails", "AddNumbers")),
    # Every other fault of a layout fails the action with message 2009.
    dict(name="struct_bad_pack", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=in, Pair, STRUCT"),
                                      append("\n[Pair]\nPack=3\nField0=u32\n")],
         expect=[("error", "layout-pack", "Pack=3", "Pair")], says=[("layout-pack", "(message 2009)")],
         install=("fails", "AddNumbers")),
    dict(name="struct_no_fields", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=in, Pair, STRUCT"),
                                       append("\n[Pair]\nPack=4\n")],
         expect=[("error", "layout-fields", "[Pair]", "Pair")], says=[("layout-fields", "the layout has no fields")],
         install=("fails", "AddNumbers")),
    dict(name="struct_too_many_fields", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=in, Pair, STRUCT"),
                                             append("\n[Pair]\n" + "".join("Field%d=u8\n" % n for n in range(257)))],
         expect=[("error", "layout-fields", "Field256=u8", "Pair")], says=[("layout-fields", "(message 2009)")],
         install=("fails", "AddNumbers")),
    dict(name="struct_size_with_value", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=in, Pair, STRUCT"),
                                             append("\n[Pair]\nField0=size32, 12\n")],
         expect=[("error", "field-value", "Field0=size32, 12", "Pair")], says=[("field-value", "(message 2009)")],
         install=("fails", "AddNumbers")),
    dict(name="struct_missing_layout", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=in, Pair, STRUCT")],
         expect=[("error", "missing-layout", "Arg1=in, Pair, STRUCT", "DLL0")], install=("fails", "AddNumbers")),
    dict(name="struct_action_section", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=in, DLL3, STRUCT")],
         expect=[("error", "layout-reserved", "Arg1=in, DLL3, STRUCT", "DLL0")], install=("fails", "AddNumbers")),
    dict(name="struct_too_large", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=in, Pair, STRUCT"),
                                       append("\n[Pair]\nField0=bytes[65536]\nField1=u8\n")],
         expect=[("error", "layout-size", "[Pair]", "Pair")], install=("fails", "AddNumbers")),
    dict(name="struct_too_large_x64", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=in, Pair, STRUCT"),
                                           append("\n[Pair]\nField0=bytes[65532]\nField1=ptr\n")],
         expect=[("error", "layout-size", "[Pair]", "Pair")], install="ok"),
    dict(name="struct_value_does_not_fit", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=in, Pair, STRUCT"),
                                                append("\n[Pair]\nField0=u8, 256\n")],
         expect=[("error", "field-value", "Field0=u8, 256", "Pair")], install=("fails", "AddNumbers")),
    dict(name="struct_no_property", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=out, Pair, STRUCT"),
                                         append("\n[Pair]\nField0=u32, []\nField1=u32, [PAIRBACK]\n")],
         expect=[("error", "field-no-property", "Field0=u32, []", "Pair")], install=("fails", "AddNumbers")),
    dict(name="struct_out_of_literals", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=out, Pair, STRUCT"),
                                             append("\n[Pair]\nField0=size32\nField1=u32, 7\n")],
         expect=[("warning", "layout-writes-nothing", "Arg1=out, Pair, STRUCT", "DLL0")], install="ok"),
    # A structure's property fields are read and written back as arguments are: from the
    # installation script only CustomActionData is read, and nothing is written back.
    dict(name="struct_fields_in_script", ini=[in_section("DLL3", "Arg1=in, 22, NUMBER", "Arg1=inout, Pair, STRUCT"),
                                              append("\n[Pair]\nField0=u32, [CustomActionData]\nField1=u32, [FIRST]\n")],
         expect=[("note", "property-unset", "Field0=u32, [CustomActionData]", "Pair"),
                 ("error", "script-property", "Field1=u32, [FIRST]", "Pair"),
                 ("warning", "deferred-writeback", "Arg1=inout, Pair, STRUCT", "DLL3")],
         says=[("script-property", "[FIRST] (Field1 of the structure that DLL3 Arg1 passes) is empty on Windows"),
               ("deferred-writeback", "the property fields of layout [Pair], [CustomActionData] (Field0), [FIRST] "
                                      "(Field1), are not written back")],
         install=("ok under Wine", "AddInScript")),
    # An out structure is not filled from its properties; one of literals alone writes nothing back.
    dict(name="struct_out_in_script", ini=[in_section("DLL3", "Arg0=in, 20, NUMBER", "Arg0=out, Lits, STRUCT"),
                                           in_section("DLL3", "Arg1=in, 22, NUMBER", "Arg1=out, Pair, STRUCT"),
                                           append("\n[Lits]\nField0=size32\nField1=u32, 7\n[Pair]\nField0=u32, [SCRIPTPAIR]\n")],
         expect=[("warning", "deferred-writeback", "Arg1=out, Pair, STRUCT", "DLL3"),
                 ("warning", "layout-writes-nothing", "Arg0=out, Lits, STRUCT", "DLL3")],
         absent=["script-property", "property-unset"], install="ok"),
    dict(name="struct_field_unset", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=in, Pair, STRUCT"),
                                         append("\n[Pair]\nField0=u32, 2\nField1=u32, [PAIRCONUT]\n")],
         expect=[("note", "property-unset", "Field1=u32, [PAIRCONUT]", "Pair")],
         says=[("property-unset", "property PAIRCONUT (Field1 of the structure that DLL0 Arg1 passes) is read but")],
         install="ok"),
    dict(name="struct_unused_layout", ini=[append("\n[Spare]\nField0=u32\n")],
         expect=[("note", "unused-layout", "[Spare]", "Spare")], absent=["unused-section"], install="ok"),
    dict(name="property_unset", ini=[replace_line("Arg0=in, [FIRST], NUMBER", "Arg0=in, [FRIST], NUMBER")],
         expect=[("note", "property-unset", "Arg0=in, [FRIST], NUMBER", "DLL0")], install="ok"),
    # Values in units: a POINTER cell and 64-bit fields; the unit is named exactly.
    dict(name="units_clean", ini=[replace_line("Arg0=inout, [COUNTER], POINTER", "Arg0=inout, [COUNTER], POINTER:KiB"),
                                  in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=inout, Sizes, STRUCT"),
                                  append("\n[Sizes]\nField0=u64:MiB, [SIZEMIB]\nField1=i64:GiB, -3\n")],
         expect=[], absent=["property-unset"], install="ok"),
    dict(name="units_pointer_unknown", ini=[replace_line("Arg0=inout, [COUNTER], POINTER", "Arg0=inout, [COUNTER], POINTER:KB")],
         expect=[("error", "unknown-type", "Arg0=inout, [COUNTER], POINTER:KB", "DLL2")],
         says=[("unknown-type", "the units are KiB, MiB or GiB (letter case counts): POINTER:MiB")],
         install=("fails", "DoubleCounter")),
    dict(name="units_number", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=in, 2, NUMBER:MiB")],
         expect=[("error", "unknown-type", "Arg1=in, 2, NUMBER:MiB", "DLL0")],
         says=[("unknown-type", "NUMBER takes no unit; POINTER does (POINTER:MiB)")], install=("fails", "AddNumbers")),
    dict(name="units_field", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=in, Sizes, STRUCT"),
                                  append("\n[Sizes]\nField0=u32:MiB, 1\n")],
         expect=[("error", "field-type", "Field0=u32:MiB, 1", "Sizes")],
         says=[("field-type", "only i64 and u64 take a unit")], install=("fails", "AddNumbers")),
    # FailWhen and FailMessage: the condition is the installer's, over properties the package
    # sets (a Return, or the installer's own, such as VersionNT); both are for immediate actions.
    dict(name="fail_when_clean", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER",
                                                 "Arg1=in, 2, NUMBER\nFailWhen=SUM < 40 OR (VersionNT < 500 AND NOT Privileged)\n"
                                                 "FailMessage=The sum [SUM] is below 40.")],
         expect=[], install="ok"),
    dict(name="fail_when_holds", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER",
                                                 "Arg1=in, 2, NUMBER\nFailWhen=SUM > 40\nFailMessage=[SUM] is above 40.")],
         expect=[], install=("fails", "AddNumbers")),
    dict(name="fail_when_syntax", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=in, 2, NUMBER\nFailWhen=SUM <")],
         expect=[("error", "fail-when-syntax", "FailWhen=SUM <", "DLL0")],
         says=[("fail-when-syntax", "'SUM <' is no condition the installer can evaluate: the condition ends where a value "
                                    "was to follow the comparison")],
         install=("fails", "AddNumbers")),
    dict(name="fail_when_unset", ini=[in_section("DLL0", "Arg1=in, 2, NUMBER", "Arg1=in, 2, NUMBER\nFailWhen=SUMM < 40")],
         expect=[("warning", "fail-when-unset", "FailWhen=SUMM < 40", "DLL0")],
         says=[("fail-when-unset", "the condition names property SUMM, which nothing in the package sets")],
         install="ok"),
    dict(name="fail_when_script", ini=[in_section("DLL3", "Arg1=in, 22, NUMBER", "Arg1=in, 22, NUMBER\nFailMessage=Stop.")],
         expect=[("error", "fail-when-script", "FailMessage=Stop.", "DLL3")],
         says=[("fail-when-script", "AddInScript runs from the installation script, which reads no properties")],
         install=("fails", "AddInScript")),
]


def pe32_plus_module(export):
    """A small x64 DLL (PE32+) exporting one function that returns 0: what a package meant
    for 64-bit Windows carries. Written here field by field, so that the 32-bit test build
    needs no x64 compiler."""
    import struct
    section_rva, section_raw, section_size = 0x1000, 0x200, 0x200
    body = bytearray(section_size)
    body[0:3] = b"\x31\xc0\xc3"  # xor eax, eax; ret
    directory, functions, names, ordinals, name_text, module_text = 0x10, 0x40, 0x44, 0x48, 0x50, 0x60
    rva = lambda offset: section_rva + offset
    body[directory:directory + 40] = struct.pack("<IIHHIIIIIII", 0, 0, 0, 0, rva(module_text), 1, 1, 1,
                                                 rva(functions), rva(names), rva(ordinals))
    body[functions:functions + 4] = struct.pack("<I", rva(0))
    body[names:names + 4] = struct.pack("<I", rva(name_text))
    body[ordinals:ordinals + 2] = struct.pack("<H", 0)
    body[name_text:name_text + len(export) + 1] = export.encode() + b"\0"
    body[module_text:module_text + 19] = b"check_module64.dll\0"
    export_size = module_text + 19 - directory

    dos = bytearray(0x40)
    dos[0:2] = b"MZ"
    dos[0x3C:0x40] = struct.pack("<I", 0x40)
    coff = struct.pack("<HHIIIHH", 0x8664, 1, 0, 0, 0, 240, 0x2022)
    optional = struct.pack("<HBBIIIIIQIIHHHHHHIIIIHHQQQQII", 0x20B, 2, 0, section_size, 0, 0, 0, section_rva,
                           0x180000000, 0x1000, 0x200, 6, 0, 0, 0, 6, 0, 0, 0x2000, 0x200, 0, 2, 0,
                           0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
    optional += struct.pack("<II", rva(directory), export_size) + bytes(15 * 8)
    section = struct.pack("<8sIIIIIIHHI", b".text", section_size, section_rva, section_size, section_raw,
                          0, 0, 0, 0, 0x60000020)
    headers = bytes(dos) + b"PE\0\0" + coff + optional + section
    assert len(optional) == 240
    return headers + bytes(section_raw - len(headers)) + bytes(body)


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
        actions="\n".join(['    <CustomAction Id="%s" BinaryKey="%s" DllEntry="%s" Execute="%s"/>'
                           % (a[0], a[4] if len(a) > 4 else "ZelkBinary", a[1], a[2]) for a in actions] +
                          ['    <CustomAction Id="%s" Property="%s" Value="%s"/>' % p[:3]
                           for p in case.get("set_properties", [])]),
        sequence="\n".join(['      <Custom Action="%s" Sequence="%d">NOT Installed</Custom>' % (a[0], a[3])
                            for a in actions if a[3] is not None] +
                           ['      <Custom Action="%s" Sequence="%d">NOT Installed</Custom>' % (p[0], p[3])
                            for p in case.get("set_properties", []) if p[3] is not None]),
        other_sequences="\n".join('    <%s><Custom Action="%s" Sequence="%d"/></%s>' % (t, a, n, t)
                                   for t, a, n in case.get("other_sequences", [])),
        properties="\n".join('    <Property Id="%s" Value="%s"/>' % p for p in case.get("properties", [])),
        **ids)
    return ini, wxs, ids["product"]


def line_of(ini, text, section):
    """The number of the line that reads text, which must stand once in [section] (its
    header included); 0 for None: the package as a whole."""
    if text is None:
        return 0
    lines = ini.split("\n")
    start = lines.index("[" + section + "]")
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("[")), len(lines))
    inside = [i for i in range(start, end) if lines[i] == text]
    assert len(inside) == 1, "the line %r is not once in [%s]" % (text, section)
    return inside[0] + 1


def build(case, work, zelk, module):
    folder = os.path.join(work, case["name"])
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    os.makedirs(os.path.join(folder, "empty"))
    ini, wxs, product = package_files(case)
    shutil.copy(zelk, os.path.join(folder, "Zelk.dll"))
    shutil.copy(module, os.path.join(folder, "check_module.dll"))
    if CRT_MODULE:
        shutil.copy(CRT_MODULE, os.path.join(folder, "crt_module.dll"))
    with open(os.path.join(folder, "check_module64.dll"), "wb") as f:
        f.write(pe32_plus_module("AddNumbers"))
    with open(module, "rb") as f:
        many = bytearray(f.read())
    nt = struct.unpack_from("<I", many, 0x3C)[0]
    struct.pack_into("<H", many, nt + 6, 97)  # NumberOfSections
    with open(os.path.join(folder, "many_sections.dll"), "wb") as f:
        f.write(many)
    # CR LF, as an author's editor on Windows writes the file.
    with open(os.path.join(folder, "Dll_.ini"), "wb") as f:
        f.write(ini.replace("\n", "\r\n").replace(LONE_LF, "\n").encode("latin-1"))
    with open(os.path.join(folder, "package.wxs"), "w") as f:
        f.write(wxs)
    arch = case.get("arch", "x64" if case.get("width") == 64 else "x86")
    subprocess.run(["wixl", "-a", arch, "-o", "package.msi", "package.wxs"], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    # What wixl cannot write (a type of its own choosing, a row naming no action): set afterwards.
    for query in case.get("sql", []):
        subprocess.run(["msibuild", "package.msi", "-q", query], cwd=folder, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return folder, ini, product


def run_program(args, folder, keep_cr=False):
    """Runs a program and reads what it prints: the exit status, stdout (without CR bytes,
    unless keep_cr) and stderr. The program is waited for while its pipes are read, not
    after: under wine-run.sh a helper that keeps the pipes open ends only once the program
    is reaped."""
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
    out = chunks["out"].decode("latin-1")
    return status, out if keep_cr else out.replace("\r", ""), chunks["err"].decode("latin-1")


def run_checker(checker, folder, args=()):
    # Paths relative to the case's folder read the same in both builds (Wine maps the
    # working folder).
    status, text, _ = run_program(checker + ["--format=json", "--module-dir", "."] + list(args) + ["package.msi"], folder)
    # Wine may put its own lines before the document.
    document = json.loads(text[text.index("{"):])
    return status, document


def wording_problems(case, document):
    """The texts a case's findings must hold (a hint, a figure): (code, text) pairs."""
    problems = []
    for code, text in case.get("says", []):
        messages = [d["message"] for d in document["diagnostics"] if d["code"] == code]
        if not any(text in message for message in messages):
            problems.append("no %s finding says %r (they say %s)" % (code, text, messages))
    return problems


def document_problems(document):
    """What tools read of the JSON document beside the findings: the counts, and the file each
    finding names (the description file for a line, else the package)."""
    problems = []
    for severity, total in (("error", "errors"), ("warning", "warnings"), ("note", "notes")):
        counted = sum(1 for d in document["diagnostics"] if d["severity"] == severity)
        if document[total] != counted:
            problems.append("%s: %d, but %d findings" % (total, document[total], counted))
    for d in document["diagnostics"]:
        if d["file"] != ("Dll_.ini" if d["line"] else "package.msi"):
            problems.append("finding %s at line %d names the file %r" % (d["code"], d["line"], d["file"]))
    return problems


def findings_of(document):
    return sorted((d["severity"], d["code"], d["line"], d["section"]) for d in document["diagnostics"])


def expected_of(case, ini):
    return sorted((s, c, line_of(ini, t, sec), sec) for (s, c, t, sec) in case["expect"])


def text_report_problems(checker, folder, case, document):
    """The text report of a case whose texts hold line breaks or escape sequences: one line per
    finding of the JSON document and the count line, nothing else, none of the case's forged
    lines, its escaped text shown, and no raw control character but the line ends."""
    status, out, _ = run_program(checker + ["--module-dir", "."] + case.get("args", []) + ["package.msi"], folder,
                                 keep_cr=True)
    out = out.replace("\r\n", "\n")  # the Windows build's line ends
    lines = [line for line in out.split("\n") if line and not line.startswith("wine:")]
    problems = []
    findings = [line for line in lines if TEXT_LINE.match(line)]
    others = [line for line in lines if not TEXT_LINE.match(line) and not re.match(r"^\d+ error\(s\), ", line)]
    if len(findings) != len(document["diagnostics"]) or others:
        problems.append("the text report has %d finding line(s) for %d finding(s), and the lines %r" %
                        (len(findings), len(document["diagnostics"]), others))
    problems += ["the text report holds the forged line %r" % line for line in case["forged"] if line in lines]
    if not any(case["shows"] in line for line in findings):
        problems.append("no finding line of the text report shows %r" % case["shows"])
    raw = sorted(set(c for c in out if ord(c) < 0x20 and c != "\n"))
    if raw:
        problems.append("the text report holds the raw control characters %r" % raw)
    if status != (1 if document["errors"] else 0):
        problems.append("the text report's exit status is %d" % status)
    return problems


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def install(wine_run, folder, product):
    """Installs and removes the package; the exit status, the install log's text and the
    removal's exit status."""
    log = os.path.join(folder, "install.log")
    status = subprocess.run([wine_run, "msiexec", "/i", windows_path(os.path.join(folder, "package.msi")), "/qn",
                             "/l*v", windows_path(log)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    removal = subprocess.run([wine_run, "msiexec", "/x", product, "/qn"], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL).returncode
    with open(log, "rb") as f:
        data = f.read()
    text = data.decode("utf-16-le" if data[:2] == b"\xff\xfe" else "latin-1", "replace")
    return status, text.replace("\r", ""), removal


def staged_leftovers(prefix, product):
    """The staged description files of this product left in the prefix's temporary folders."""
    import glob
    return glob.glob(os.path.join(prefix, "drive_c", "users", "*", "Temp", "DLL_%s.ini" % product))


def lines_of_action(log, action, section):
    """The section's own log lines written while the action ran (between each of its
    "Action start" and "Action ended" lines: a deferred action has one pair when it is
    scheduled and one when the script runs it)."""
    found, inside = [], False
    for line in log.split("\n"):
        if re.match(r"Action start [^:]*:[^:]*:[^:]*: %s\.$" % re.escape(action), line):
            inside = True
        elif re.match(r"Action ended [^:]*:[^:]*:[^:]*: %s\." % re.escape(action), line):
            inside = False
        elif inside and line.startswith(section + ": "):
            found.append(line)
    return found


def agreement_problem(case, status, log, checker_errors, leftovers):
    want = case["install"]
    # leftovers None: no prefix to look in.
    if isinstance(want, tuple) and want[0] == "leaves" and leftovers is not None and not leftovers:
        return "the checker says the staged file stays behind, but none was left"
    if isinstance(want, tuple) and want[0] == "refused":
        # The installer refuses the package before any action runs (a platform this prefix lacks).
        return None if status != 0 else "the installation succeeded; the checker says the package cannot run here"
    if isinstance(want, tuple) and want[0] in ("ok under Wine", "not run by /i /qn"):
        want = "ok"  # Windows would run the action with what it cannot see; Wine gives it all
    if want == "ok" and leftovers:
        return "the installation left %s behind" % leftovers
    if isinstance(want, tuple) and want[0] == "never runs":
        # What Wine does is checked too, so that a Wine that starts to fail the action is seen.
        action, section = want[1], want[2]
        if status != 0 or not re.search(r"Action ended [^\n]*: %s\. Return value 1\." % re.escape(action), log):
            return "Wine was expected to log %s as a success; exit status %d" % (action, status)
        ran = lines_of_action(log, action, section)
        if ran:
            return "%s was expected never to call Zelk, but it logged %s" % (action, ran[:2])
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
    line = "Dll_.ini:%d: error: [DLL0] Arg1: unknown type 'NUMBR'" % line_of(ini, "Arg1=in, 2, NUMBR", "DLL0")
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
    line = "Draft.ini:%d: error: [DLL0] Arg0: unknown direction 'In'" % line_of(bad, "Arg0=In, [FIRST], NUMBER", "DLL0")
    if status != 1 or line not in out:
        problems.append("--ini: status %d, expected %r in:\n%s" % (status, line, out))
    status, out, _ = run(["--ini", "Dll_.ini"], folder)
    if status != 0:
        problems.append("--ini alone on the clean file: status %d:\n%s" % (status, out))

    # --layout: a layout at both widths, offsets and sizes as the compilers give them.
    folder, _, _ = build(case_named("struct_clean"), work, zelk, module)
    status, out, _ = run(["--layout", "pair", "package.msi"], folder)
    rows = [line.split() for line in out.splitlines()]
    want = [["Field0", "u32", "0", "4", "0", "4"], ["Field1", "ptr", "4", "4", "4", "8"],
            ["Field2", "wchar[4]", "8", "8", "12", "8"], ["sizeof", "16", "20"], ["alignment", "4", "4"]]
    if status != 0 or "layout [Pair], Pack=4" not in out or any(row not in rows for row in want):
        problems.append("--layout pair: status %d, expected the rows %r in:\n%s" % (status, want, out))
    for args in (["--layout", "Nope", "package.msi"], ["--layout", "DLL0", "package.msi"]):
        status, out, err = run(args, folder)
        if status != 1 or "no layout section" not in err:
            problems.append("%s: status %d, stderr %r (expected 1 and no layout section)" % (" ".join(args), status, err))

    # --describe: a ready section, a function the headers lack, and no table.
    status, out, err = run(["--describe", "GetSystemInfo", "--width", "64"], folder)
    if status != 0 or "[DLL0]\nModule=kernel32.dll\nSource=Local\nFunc=GetSystemInfo\n" not in out or \
            "Field3=ptr, [MINIMUMAPPLICATIONADDRESS]" not in out:
        problems.append("--describe GetSystemInfo --width 64: status %d:\n%s%s" % (status, out, err))
    status, out, err = run(["--describe", "GetSystemInfoo"], folder)
    if status != 1 or "declare no function GetSystemInfoo" not in err:
        problems.append("--describe GetSystemInfoo: status %d, stderr %r (expected 1 and no function)" % (status, err))
    for args in (["--describe", "GetSystemInfo", "package.msi"], ["--width", "64", "package.msi"],
                 ["--describe", "GetSystemInfo", "--width", "16"]):
        status, out, err = run(args, folder)
        if status != 2 or "zelk-check:" not in err:
            problems.append("%s: status %d, stderr %r (expected 2 and a message)" % (" ".join(args), status, err))
    # Without the table: --describe cannot run; a check runs all the same and says what it left out.
    saved = os.environ.get("ZELK_CHECK_API_TABLE")
    os.environ["ZELK_CHECK_API_TABLE"] = os.path.join(folder, "no-such-table.txt")
    try:
        status, out, err = run(["--describe", "GetSystemInfo"], folder)
        if status != 2 or "no-such-table.txt: cannot be read" not in err:
            problems.append("--describe without a table: status %d, stderr %r (expected 2)" % (status, err))
        system_folder, _, _ = build(case_named("prototype_words_missing"), work, zelk, module)
        status, out, err = run(["package.msi"], system_folder)
        if status != 0 or "not held to the Windows headers' prototypes" not in err or "argument-count" in out:
            problems.append("a check without a table: status %d, stderr %r:\n%s" % (status, err, out))
        status, out, err = run(["package.msi"], folder)
        if "Windows headers" in err:
            problems.append("a package that calls no system DLL reads the table: stderr %r" % err)
    finally:
        if saved is None:
            del os.environ["ZELK_CHECK_API_TABLE"]
        else:
            os.environ["ZELK_CHECK_API_TABLE"] = saved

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
        shutil.copy(os.path.join(example, os.pardir, "wix", "zelk.wxi"), target)
        shutil.copy(zelk, os.path.join(target, "Zelk.dll"))
        shutil.copy(greeter, os.path.join(target, "greeter.dll"))
        subprocess.run(["wixl", "-D", "ZelkDir=.", "-D", "ZelkIni=Dll_.ini", "-o", "example.msi", "example.wxs"],
                       cwd=target, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        status, out, _ = run(["--werror", "example.msi"], target)
        if status != 0 or "0 error(s), 0 warning(s)" not in out:
            problems.append("the example package does not check clean (status %d):\n%s" % (status, out))
    return problems


# The required members of the SARIF 2.1.0 schema's objects that a zelk-check log holds (from
# the schema's "required" lists as known here; the schema itself is not fetched): sarifLog
# version and runs, run tool, tool driver, toolComponent name, result message (a message has
# text or id: the checker gives text), reportingDescriptor id; physicalLocation needs an
# artifactLocation (or an address), and a region's startLine is 1 or more.
SARIF_LEVELS = ("none", "note", "warning", "error")
TEXT_LINE = re.compile(r"^(?P<where>.+?)(?::(?P<line>\d+))?: (?P<level>error|warning|note): (?P<text>.*) \[(?P<code>[a-z0-9-]+)\]$")


def sarif_schema_problems(log):
    """What the log lacks of the schema's required members, and what it holds that the schema
    refuses; the results as (code, level, line, file, text) when it is whole."""
    problems = []
    if log.get("version") != "2.1.0":
        problems.append("version is %r" % log.get("version"))
    if "sarif-2.1.0" not in log.get("$schema", ""):
        problems.append("$schema is %r" % log.get("$schema"))
    runs = log.get("runs")
    if not isinstance(runs, list) or len(runs) != 1:
        return problems + ["runs is %r" % runs], None
    driver = runs[0].get("tool", {}).get("driver", {})
    if driver.get("name") != "zelk-check":
        problems.append("tool.driver.name is %r" % driver.get("name"))
    if not driver.get("version"):
        problems.append("the driver has no version")
    rules = driver.get("rules", [])
    ids = [rule.get("id") for rule in rules]
    if len(set(ids)) != len(ids) or None in ids:
        problems.append("rule ids %r are not one each" % ids)
    for rule in rules:
        text = rule.get("shortDescription", {}).get("text")
        if not text or text == rule.get("id"):
            problems.append("rule %r has no description of its own (%r)" % (rule.get("id"), text))
    found = []
    for result in runs[0].get("results", []):
        code, level = result.get("ruleId"), result.get("level")
        text = result.get("message", {}).get("text")
        if text is None:
            problems.append("a %s result has no message.text" % code)
        if code not in ids:
            problems.append("result rule %r is not among the rules %r" % (code, ids))
        elif result.get("ruleIndex") is not None and ids[result["ruleIndex"]] != code:
            problems.append("result %r has ruleIndex %r, which is rule %r" % (code, result["ruleIndex"], ids[result["ruleIndex"]]))
        if level not in SARIF_LEVELS:
            problems.append("result %r has level %r" % (code, level))
        locations = result.get("locations", [])
        physical = locations[0].get("physicalLocation", {}) if locations else {}
        uri = physical.get("artifactLocation", {}).get("uri")
        if uri is None:
            problems.append("result %r has no artifactLocation.uri" % code)
            continue
        line = 0
        if "region" in physical:
            line = physical["region"].get("startLine")
            if not isinstance(line, int) or line < 1:
                problems.append("result %r has startLine %r" % (code, line))
        found.append((code, level, line, urllib.parse.unquote(uri), text))
    if set(ids) != set(f[0] for f in found):
        problems.append("rules %r for results of %r" % (ids, sorted(set(f[0] for f in found))))
    return problems, sorted(found)


def escaped_text(text):
    """A text as the text report shows it: control characters as \\n, \\r, \\t or \\xHH."""
    named = {"\n": "\\n", "\r": "\\r", "\t": "\\t"}
    return "".join(named.get(c, "\\x%02x" % ord(c)) if ord(c) < 0x20 or ord(c) == 0x7F else c for c in text)


def text_findings(out):
    """The text output's findings as (code, level, line, file, text); line 0: the package."""
    found = []
    for line in out.split("\n"):
        match = TEXT_LINE.match(line)
        if match:
            found.append((match["code"], match["level"], int(match["line"] or 0), match["where"], match["text"]))
    return sorted(found)


def sarif_problems(checker, work, zelk, module):
    """--format=sarif on packages of every severity, findings at a line and at the package,
    none at all, and texts that need escaping: the log must hold the schema's required
    members and the same findings and exit status as the text output."""
    problems = []
    # An out value with a quote, backslashes, a tab and a byte of the upper half (written as
    # é of Latin-1, which the log must give as U+00E9), quoted by the message.
    odd = dict(case_named("out_not_property"), name="sarif_escapes",
               ini=[replace_line("Arg1=out, [GREETING], STRING", 'Arg1=out, G"R\\E\tT\\\\\xe9G, STRING')])
    runs = [(case_named(name), ["package.msi"]) for name in
            ("clean", "unknown_type", "startup_late", "silent_value", "literal_delimited", "deferred_out", "local_module",
             "unused_section")]
    runs += [(odd, ["package.msi"]), (case_named("unknown_direction"), ["--ini", "My Draft.ini", "package.msi"])]
    levels = set()
    for case, args in runs:
        folder, ini, _ = build(case, work, zelk, module)
        if "My Draft.ini" in args:
            shutil.copy(os.path.join(folder, "Dll_.ini"), os.path.join(folder, "My Draft.ini"))
        args = ["--module-dir", "."] + args
        text_status, out, _ = run_program(checker + args, folder)
        status, sarif, _ = run_program(checker + ["--format=sarif"] + args, folder)
        try:
            log = json.loads(sarif[sarif.index("{"):])
        except ValueError as error:
            problems.append("%s: the SARIF output is not JSON (%s):\n%s" % (case["name"], error, sarif))
            continue
        schema, found = sarif_schema_problems(log)
        problems += ["%s: %s" % (case["name"], p) for p in schema]
        expected = text_findings(out)
        # The text report escapes the control characters that SARIF holds as they are.
        found = None if found is None else sorted(f[:4] + (escaped_text(f[4]),) for f in found)
        if found is not None and found != expected:
            problems.append("%s: SARIF results %s differ from the text output's %s" % (case["name"], found, expected))
        if status != text_status:
            problems.append("%s: exit status %d with sarif, %d with text" % (case["name"], status, text_status))
        if case["expect"] and not expected:
            problems.append("%s: the text output gave no findings to compare:\n%s" % (case["name"], out))
        levels.update(f[1] for f in found or [])
        print("sarif %s: %d result(s), exit status %d" % (case["name"], len(found or []), status))
    # Each severity's level is compared with the text output's word at least once.
    for level in ("error", "warning", "note"):
        if level not in levels:
            problems.append("no SARIF run gave a result of level %r (levels seen: %s)" % (level, sorted(levels)))
    return problems

# Description files that no real package needs, at N and 4N entries: keys that no action
# reads (a finding each, with its line) and sections whose lines end in LF alone (a note
# each). Linear cost takes about 4 times as long at 4N; a walk of the rest of the file per
# finding or per section about 16.
SCALES = [
    ("unknown keys in one section", 20000, "warning",
     lambda n: "[DLL0]\r\nModule=m.dll\r\nSource=Local\r\nFunc=F\r\n" + "".join("Key%d=x\r\n" % i for i in range(n))),
    ("sections with LF-only lines", 25000, "note",
     lambda n: "[DLL0]\nModule=m.dll\nSource=Local\nFunc=F\n" + "".join("[S%d]\nField0=u8\n" % i for i in range(n))),
]


def scale_problems(checker, work):
    """zelk-check --ini on each of SCALES at N and 4N: the best of three runs at 4N must take
    less than 8 times the best of three at N (generous, so that a loaded machine does not fail
    it; a run past 16 times is not waited for)."""
    problems = []
    folder = os.path.join(work, "scale")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "scale.ini")

    def timed(count, make, timeout):
        with open(path, "wb") as f:
            f.write(make(count).encode("ascii"))
        start = time.monotonic()
        try:
            done = subprocess.run(checker + ["--ini", "scale.ini"], cwd=folder, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=timeout)
        except subprocess.TimeoutExpired:
            return None, ""
        return time.monotonic() - start, done.stdout.decode("latin-1")

    for what, n, severity, make in SCALES:
        small = []
        for _ in range(3):
            seconds, out = timed(n, make, 300)
            if "%d %s(s)" % (n, severity) not in out:
                problems.append("scale, %s: at %d the checker did not give %d %s(s):\n%s" % (what, n, n, severity, out[-300:]))
                break
            small.append(seconds)
        else:
            limit = 8 * min(small)
            large = []
            for _ in range(3):
                seconds, _ = timed(4 * n, make, max(10.0, 2 * limit))
                large.append(seconds)
                if seconds is None or seconds < limit:
                    break
            best = None if None in large else min(large)
            shown = "more than %.2f s" % max(10.0, 2 * limit) if best is None else "%.2f s" % best
            print("scale %s: %.3f s at %d, %s at %d" % (what, min(small), n, shown, 4 * n))
            if best is None or best >= limit:
                problems.append("scale, %s: %s at %d against %.3f s at %d (linear: about 4 times)" %
                                (what, shown, 4 * n, min(small), n))
    return problems


def sarif_location_problems(checker, work, zelk, module):
    """The artifacts of a SARIF log as a code-scanning page maps them: a file below the source
    root (--source-root, or the current folder) relative to it with the uriBaseId whose URI the
    run gives, any other file by its own file URI."""
    problems = []
    case = case_named("unknown_direction")
    folder, ini, _ = build(case, work, zelk, module)
    os.makedirs(os.path.join(folder, "repo", "pkg"))
    shutil.copy(os.path.join(folder, "Dll_.ini"), os.path.join(folder, "repo", "pkg", "My Draft.ini"))
    shutil.copy(os.path.join(folder, "Dll_.ini"), os.path.join(folder, "outside.ini"))
    line = line_of(ini, "Arg0=In, [FIRST], NUMBER", "DLL0")
    runs = [  # arguments, the line finding's URI and whether it is below the root, the root's end
        (["--source-root", "repo", "--ini", "repo/pkg/My Draft.ini"], "pkg/My%20Draft.ini", True, "/repo/"),
        (["--ini", "repo/pkg/My Draft.ini"], "repo/pkg/My%20Draft.ini", True, "/unknown_direction/"),
        (["--source-root", "repo/pkg/../", "--ini", "./repo/pkg/My Draft.ini"], "pkg/My%20Draft.ini", True, "/repo/"),
        (["--source-root", "repo", "--ini", "outside.ini"], None, False, "/repo/"),
    ]
    for args, uri, below, root in runs:
        status, sarif, _ = run_program(checker + ["--format=sarif", "--module-dir", "."] + args + ["package.msi"], folder)
        what = " ".join(args)
        try:
            run = json.loads(sarif[sarif.index("{"):])["runs"][0]
            base = run["originalUriBaseIds"]["SRCROOT"]["uri"]
            location = next(r["locations"][0]["physicalLocation"] for r in run["results"]
                            if r["locations"][0]["physicalLocation"].get("region", {}).get("startLine") == line)
        except (ValueError, KeyError, StopIteration) as error:
            problems.append("sarif locations, %s: no log with the finding at line %d (%r):\n%s" % (what, line, error, sarif))
            continue
        artifact = location["artifactLocation"]
        if not (base.startswith("file:///") and base.endswith(root)):
            problems.append("sarif locations, %s: SRCROOT is %r, not a file URI ending in %r" % (what, base, root))
        if below and (artifact.get("uri") != uri or artifact.get("uriBaseId") != "SRCROOT"):
            problems.append("sarif locations, %s: the finding names %r, not %r below SRCROOT" % (what, artifact, uri))
        if not below and (not artifact.get("uri", "").startswith("file:///") or "uriBaseId" in artifact or
                          not artifact["uri"].endswith("/unknown_direction/outside.ini")):
            problems.append("sarif locations, %s: the finding names %r, not outside.ini's file URI" % (what, artifact))
        print("sarif locations %s: %s" % (what, artifact))
    return problems


CRT_MODULE = None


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
    parser.add_argument("--crt-module", required=True, help="a module that imports the compiler's runtime DLLs")
    parser.add_argument("--width", type=int, choices=(32, 64), default=32,
                        help="the width of Zelk and the module: 64 runs the cases of x64 packages alone")
    parser.add_argument("--module64", help="a 64-bit check_module.dll, for the cases of x64 packages in a 32-bit run")
    parser.add_argument("--zelk64", help="a 64-bit Zelk, with --module64")
    parser.add_argument("--only", nargs="*")
    parser.add_argument("--scale", action="store_true", help="also time the checker on big description files")
    args = parser.parse_args()
    global CRT_MODULE
    CRT_MODULE = args.crt_module
    checker = shlex.split(args.checker)
    os.makedirs(args.work, exist_ok=True)

    failures = 0
    installed = 0
    for case in CASES:
        if args.only and case["name"] not in args.only:
            continue
        width = case.get("width", 32)
        if width != args.width and not (width == 64 and args.module64 and args.zelk64):
            continue
        other = width != args.width
        folder, ini, product = build(case, args.work, args.zelk64 if other else args.zelk,
                                     args.module64 if other else args.module)
        status, document = run_checker(checker, folder, case.get("args", []))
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
        problems += wording_problems(case, document) + document_problems(document)
        if case.get("forged"):
            problems += text_report_problems(checker, folder, case, document)
        # Codes that must not be given, notes included (a misleading one is a fault too).
        problems += ["a %s finding was given" % code for code in case.get("absent", []) if code in [f[1] for f in found]]
        if args.install and width == args.width:
            install_status, log, removal_status = install(args.install, folder, product)
            leftovers = staged_leftovers(args.prefix, product) if args.prefix else None
            problem = agreement_problem(case, install_status, log, errors, leftovers)
            # A product left installed would make the next case with its code a maintenance run.
            if install_status == 0 and removal_status != 0:
                problems.append("the removal after the installation ended %d" % removal_status)
            for leftover in leftovers or []:
                os.remove(leftover)
            if problem:
                problems.append(problem)
            problems += ["the installation's log has no line matching %r" % pattern
                         for pattern in case.get("logs", []) if not re.search(pattern, log)]
            installed += 1
            failed = re.findall(r"Action ended [^\n]*: (\w+)\. Return value [03]\.", log)
            outcome = "; installed: exit %d%s" % (install_status, ", failed at " + failed[0] if failed else "")
        else:
            outcome = ""
        if problems:
            failures += 1
            print("FAIL %s: %s\n  checker said: %s%s" % (case["name"], "; ".join(problems), found, outcome))
        else:
            print("ok   %s: %s%s" % (case["name"], found if found else "clean", outcome))
    if args.width == 32 and (not args.only or "sarif" in args.only):
        tools = [] if args.only else tool_problems(checker, args.work, args.zelk, args.module, args.greeter, args.example)
        scale = scale_problems(checker, args.work) if args.scale and not args.only else []
        for problem in tools + scale + sarif_problems(checker, args.work, args.zelk, args.module) + \
                sarif_location_problems(checker, args.work, args.zelk, args.module):
            failures += 1
            print("FAIL " + problem)
    if args.install:
        print("%d installation(s) compared with the checker's verdict" % installed)
    print("%d case(s) failed" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
