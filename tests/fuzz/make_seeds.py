#!/usr/bin/env python3
"""Seeds for the INI fuzz targets that are not plain text, made from the text seeds:
double-byte encodings (first byte picks the code page, as the target reads it) and the
UTF-16 forms of a file (with and without mark, big-endian, an odd last byte)."""
import pathlib
import sys

CODE_PAGES = [("cp932", 0), ("gbk", 1), ("cp949", 2), ("cp950", 3)]


def main(source_dir, out_dir):
    source = pathlib.Path(source_dir)
    out = pathlib.Path(out_dir)
    double_byte = out / "double-byte"
    file_bytes = out / "file-bytes"
    for folder in (double_byte, file_bytes):
        folder.mkdir(parents=True, exist_ok=True)
    for seed in sorted(source.glob("*.ini")):
        text = seed.read_text(encoding="utf-8")
        for codec, selector in CODE_PAGES:
            data = bytes([selector]) + text.encode(codec, errors="replace")
            (double_byte / f"{seed.stem}-{codec}").write_bytes(data)
        forms = {
            "ansi": text.encode("latin-1", errors="replace"),
            "utf16le-mark": b"\xff\xfe" + text.encode("utf-16-le"),
            "utf16le": text.encode("utf-16-le"),
            "utf16be-mark": b"\xfe\xff" + text.encode("utf-16-be"),
            "utf16le-odd": b"\xff\xfe" + text.encode("utf-16-le") + b"A",
        }
        for form, data in forms.items():
            (file_bytes / f"{seed.stem}-{form}").write_bytes(data)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
