#!/usr/bin/env python3
"""The sections that zelk-check --describe prints, used as an author uses them: each
function's section taken as printed, its [DLL0] named after the export that the package's
action runs and its properties after the package's own, nothing else changed. The package
(zelk.wxi around the description file) must check clean, install with Wine's msiexec, and
each action must succeed and write what the function gave.

  describe_package.py --checker CMD --width 32|64 --zelk ZELK.dll --wxi zelk.wxi
                      --install WINE_RUN --work DIR

--checker runs zelk-check (split on blanks: "wine-run.sh zelk-check.exe"); --width is the
tree's, whose prototypes the sections describe and whose Zelk the package carries.
"""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import threading
import uuid

# Each call: the function, the export whose section it becomes, and the package's names for
# the properties that the printed section names ({printed: package's}); the properties the
# package gives a value; and what the installation's log must then show, as patterns.
# RegQueryValueExW reads through the key that RegOpenKeyExW opens, an action before it: the
# property that the one writes is the one the other reads.
CALLS = [
    ("RegOpenKeyExW", "DLL1", {"KEY": "ROOTKEY", "RESULT": "OPENEDKEY", "SUBKEY": "SUBKEY"}),
    ("RegQueryValueExW", "DLL2", {"KEY": "OPENEDKEY", "LPCBDATA": "DATASIZE", "DATA": "PROGRAMFILES"}),
    ("GetDiskFreeSpaceExW", "DLL3", {"DIRECTORYNAME": "DRIVE"}),
    ("GetVersionExW", "DLL4", {"MAJORVERSION": "OSMAJOR"}),
    ("GetSystemInfo", "DLL5", {"PAGESIZE": "PAGE"}),
]

PROPERTIES = {
    "ROOTKEY": "-2147483646",  # HKEY_LOCAL_MACHINE, at both widths
    "SUBKEY": "Software\\Microsoft\\Windows\\CurrentVersion",
    "OPTIONS": "0",
    "DESIRED": "131097",  # KEY_READ
    "VALUENAME": "ProgramFilesDir",
    "DATASIZE": "2048",  # the WSTRING buffer's bytes
    "DRIVE": "C:\\",
}

LOG_LINES = [
    r"DLL1: property OPENEDKEY = \"-?[1-9][0-9]*\"",
    r"DLL2: property PROGRAMFILES = \"C:\\Program Files",
    r"DLL3: property FREEBYTESAVAILABLETOCALLER = \"[1-9][0-9]*\"",
    r"DLL3: property TOTALNUMBEROFBYTES = \"[1-9][0-9]*\"",
    r"DLL4: property OSMAJOR = \"([5-9]|10)\"",
    r"DLL5: property PAGE = \"4096\"",
] + [r"DLL%d: result 0\b" % n for n in range(1, 6)]

WXS = """<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="{product}" Name="Zelk described calls" Language="1033" Version="1.0.0"
           Manufacturer="Zelk tests" UpgradeCode="{upgrade}">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"/>
    <Media Id="1" Cabinet="described.cab" EmbedCab="yes"/>
{properties}
    <Directory Id="TARGETDIR" Name="SourceDir"/>
    <?include zelk.wxi ?>
{actions}
    <InstallExecuteSequence>
{sequence}
    </InstallExecuteSequence>
  </Product>
</Wix>
"""


def run(args, folder, check=True):
    """The exit status and output of a program. Its pipes are read while it is waited for: under
    wine-run.sh a helper that keeps them open ends only once the program is reaped."""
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
    out = chunks["out"].decode("latin-1").replace("\r", "")
    if check and status != 0:
        sys.exit("describe_package: %s ended %d:\n%s%s" % (" ".join(args), status, out, chunks["err"].decode("latin-1")))
    return status, out


def filled(section, export, names):
    """The printed section with the author's edits alone: the section named after the export,
    the properties named as the package names them."""
    if section.count("\n[DLL0]\n") != 1:
        sys.exit("describe_package: the printed section has no one [DLL0]:\n" + section)
    text = section.replace("\n[DLL0]\n", "\n[%s]\n" % export)
    for printed, own in names.items():
        if "[%s]" % printed not in text:
            sys.exit("describe_package: the printed section names no property [%s]:\n%s" % (printed, section))
        text = text.replace("[%s]" % printed, "[%s]" % own)
    return text


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--checker", required=True)
    parser.add_argument("--width", type=int, choices=(32, 64), required=True)
    parser.add_argument("--zelk", required=True)
    parser.add_argument("--wxi", required=True)
    parser.add_argument("--install", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    checker = shlex.split(args.checker)
    folder = args.work
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)

    sections = []
    for function, export, names in CALLS:
        _, printed = run(checker + ["--describe", function, "--width", str(args.width)], folder)
        printed = printed[printed.index(";"):]  # Wine may put its own lines first
        sections.append(filled(printed, export, names))
    description = "\n".join(sections)
    with open(os.path.join(folder, "Dll_.ini"), "wb") as f:
        f.write(description.replace("\n", "\r\n").encode("latin-1"))

    zelk_name = "Zelk64.dll" if args.width == 64 else "Zelk.dll"
    shutil.copy(args.zelk, os.path.join(folder, zelk_name))
    shutil.copy(args.wxi, os.path.join(folder, "zelk.wxi"))
    ids = {k: "{%s}" % str(uuid.uuid5(uuid.NAMESPACE_URL, "zelk-describe/%s/%d" % (k, args.width))).upper()
           for k in ("product", "upgrade")}
    wxs = WXS.format(
        properties="\n".join('    <Property Id="%s" Value="%s"/>' % p for p in sorted(PROPERTIES.items())),
        actions="\n".join('    <CustomAction Id="Call%s" BinaryKey="ZelkBinary" DllEntry="%s" Execute="immediate"/>'
                          % (function, export) for function, export, _ in CALLS),
        sequence="\n".join('      <Custom Action="Call%s" Sequence="%d"/>' % (function, 1002 + n)
                           for n, (function, _, _) in enumerate(CALLS)),
        **ids)
    with open(os.path.join(folder, "described.wxs"), "w") as f:
        f.write(wxs)
    arch = ["-a", "x64", "-D", "ZelkArch=x64"] if args.width == 64 else []
    run(["wixl"] + arch + ["-I", ".", "-D", "ZelkDir=.", "-D", "ZelkIni=Dll_.ini", "-o", "described.msi",
                           "described.wxs"], folder)

    problems = []
    status, out = run(checker + ["--werror", "described.msi"], folder, check=False)
    if status != 0 or "0 error(s), 0 warning(s)" not in out:
        problems.append("the package does not check clean (exit %d):\n%s" % (status, out))

    log = os.path.join(folder, "install.log")
    status, _ = run([args.install, "msiexec", "/i", windows_path(os.path.join(folder, "described.msi")), "/qn",
                     "/l*v", windows_path(log)], folder, check=False)
    run([args.install, "msiexec", "/x", ids["product"], "/qn"], folder, check=False)
    with open(log, "rb") as f:
        data = f.read()
    text = data.decode("utf-16-le" if data[:2] == b"\xff\xfe" else "latin-1", "replace").replace("\r", "")
    if status != 0:
        problems.append("the installation ended %d" % status)
    problems += ["the log has no line matching %r" % pattern for pattern in LOG_LINES if not re.search(pattern, text)]
    for line in text.split("\n"):
        if re.match(r"DLL[1-5]: (property|result|failed)", line):
            print(line)
    for problem in problems:
        print("FAIL " + problem)
    if problems:
        print("the description file:\n" + description)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
