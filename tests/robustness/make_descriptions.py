#!/usr/bin/env python3
"""Writes the description files of the robustness packages that cannot be kept as text:
other encodings, garbage, and files of a thousand sections and several megabytes.

usage: make_descriptions.py KIND OUTPUT
  KIND: utf16le, utf16be, garbage, large (for the robustness packages),
        e2e-utf16-large (for the end-to-end package of that name)
"""
import sys

# Sections DLL1 (run at once, a Binary copy of its own) and DLL10 (the target of an
# in-script row of the package: start-up copies its module ahead).
SMALL = (
    "[DLL1]\r\nSource=Binary, Text\r\nFunc=TextLength\r\nReturn=[UTFLENGTH], NUMBER\r\n"
    "Arg0=in, \"sixteen\", STRING\r\n"
    "[DLL10]\r\nModule=utf16copy.dll\r\nSource=Binary, Arith\r\nFunc=NoArgs\r\n"
)


def large():
    """DLL0 .. DLL1000 from the last to the first, with three megabytes of other sections
    between them; DLL10 .. DLL20 are targets of in-script rows."""
    filler = "".join(
        f"[Filler{k}]\r\nSource=Local\r\nModule=filler.dll\r\nNote={'n' * 40}\r\n" for k in range(40000)
    )
    sections = []
    for n in range(1000, -1, -1):
        sections.append(
            f"[DLL{n}]\r\nModule=large{n}.dll\r\nSource=Binary, Arith\r\nFunc=Echo\r\n"
            f"Return=[ECHO{n}], NUMBER\r\nArg0=in, {n * 7 + 3}, NUMBER\r\n"
        )
    half = len(sections) // 2
    return ("".join(sections[:half]) + filler + "".join(sections[half:])).encode("ascii")


def e2e_utf16_large():
    """UTF-16 with its mark: DLL0 .. DLL1000 calling the end-to-end module's RecordWord with
    their own number, from the last to the first, with three megabytes of other sections
    between them."""
    filler = "".join(
        f"[Filler{k}]\r\nSource=Local\r\nModule=filler.dll\r\nNote={'n' * 20}\r\n" for k in range(40000)
    )
    sections = [
        f"[DLL{n}]\r\nModule=large{n}.dll\r\nSource=Binary, E2eModule\r\nFunc=RecordWord\r\n"
        f"Arg0=in, {n}, NUMBER\r\n"
        for n in range(1000, -1, -1)
    ]
    half = len(sections) // 2
    return b"\xff\xfe" + ("".join(sections[:half]) + filler + "".join(sections[half:])).encode("utf-16-le")


def garbage(size=64 << 10, seed=11):
    """Bytes of the same fixed pseudo-random sequence as the tests' own garbage."""
    out = bytearray()
    while len(out) < size:
        seed = (seed * 1664525 + 1013904223) & 0xFFFFFFFF
        out.append(seed >> 24)
    return bytes(out)


def main():
    kind, output = sys.argv[1], sys.argv[2]
    data = {
        "utf16le": lambda: b"\xff\xfe" + SMALL.encode("utf-16-le"),
        "utf16be": lambda: b"\xfe\xff" + SMALL.encode("utf-16-be"),
        "garbage": garbage,
        "large": large,
        "e2e-utf16-large": e2e_utf16_large,
    }[kind]()
    with open(output, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
