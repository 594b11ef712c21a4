#!/usr/bin/env python3
"""Writes the Windows API table: the prototype of every function that a DLL exports and the
layout of every structure their types reach, as mingw-w64's headers declare them, for the
32-bit and the 64-bit target.

    make_table.py --clang /usr/bin/clang --output windows-api.txt user-mode.h native-api.h

Each header is parsed by libclang (the one beside the clang program) for i686-w64-mingw32 and
x86_64-w64-mingw32 against mingw's headers only (/usr/TRIPLE/include, never the host's). The
first header wins: a later one adds only the names the earlier ones leave out. Which DLLs export
a function, mingw's import libraries say (/usr/TRIPLE/lib, import_libraries.py): a function no
DLL exports (an inline one, one of a static library) is left out, as a package cannot call it.
What both widths declare alike takes one line. The format is described in WindowsApiTable.h,
whose reader is the table's only other party.
"""
import argparse
import collections
import os
import pathlib
import re
import subprocess
import sys

# The build runs this from the source folder, which gets no bytecode cache.
sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import import_libraries  # noqa: E402
import libclang as lc  # noqa: E402

FORMAT_LINE = "zelk-windows-api 2"
TARGETS = {32: "i686-w64-mingw32", 64: "x86_64-w64-mingw32"}
SUGAR_STEPS = 64  # a typedef chain longer than this is taken as a loop


# A function: its convention, arity, header and (SIZE, TYPE, NAME, SPELLING) of its result
# and then of each parameter; a structure: its kind, size, alignment, header and
# (OFFSET, SIZE, TYPE, NAME) of each field.
Function = collections.namedtuple("Function", "convention arity header values")
Structure = collections.namedtuple("Structure", "kind size alignment header fields")
RECORD_NAME = re.compile(r"(?:struct|union):([A-Za-z0-9_-]+)")


class Width:
    """What one parse at one width found: functions, structures and aliases by name."""

    def __init__(self, lib, include, builtin_include, pointer_size):
        self.lib = lib
        self.pointer_size = pointer_size
        self.include_roots = [include, builtin_include]
        self.builtin_include = builtin_include
        self.functions = {}
        self.structures = {}
        self.aliases = {}
        self._typedef_names = {}  # USR of an anonymous record -> the typedef that names it
        self._pending = []  # records named by a type, still to lay out

    # -- names and places ------------------------------------------------------------------

    def header_of(self, cursor):
        path = self.lib.file_of(cursor)
        for root in self.include_roots:
            if path.startswith(root + "/"):
                return path[len(root) + 1:]
        return os.path.basename(path) or "-"

    def record_name(self, declaration):
        """A record's tag, or the typedef that names an anonymous one; '-' for neither."""
        name = self.lib.text(self.lib.getCursorSpelling(declaration))
        if name and "(" not in name and not self.lib.Cursor_isAnonymous(declaration):
            return name
        return self._typedef_names.get(self.lib.text(self.lib.getCursorUSR(declaration)), "-")

    # -- types -----------------------------------------------------------------------------

    def desugar_once(self, t):
        """The type one typedef, elaboration or attribute further down; None at the bottom."""
        if t.kind == lc.TYPEDEF:
            return self.lib.getTypedefDeclUnderlyingType(self.lib.getTypeDeclaration(t))
        if t.kind == lc.ELABORATED:
            return self.lib.Type_getNamedType(t)
        if t.kind == lc.ATTRIBUTED:
            return self.lib.Type_getModifiedType(t)
        return None

    def typedef_names(self, t):
        names = []
        for _ in range(SUGAR_STEPS):
            if t.kind == lc.TYPEDEF:
                names.append(self.lib.text(self.lib.getCursorSpelling(self.lib.getTypeDeclaration(t))))
            t = self.desugar_once(t)
            if t is None:
                break
        return names

    def structural(self, t, kind):
        """The sugared type of canonical kind `kind` with its sugar peeled until libclang sees
        that kind itself (a pointer's pointee or an array's element is read from it)."""
        for _ in range(SUGAR_STEPS):
            if t.kind == kind:
                return t
            t = self.desugar_once(t)
            if t is None:
                break
        return None

    def describe(self, t, top=True):
        """The table's word for a type: see WindowsApiTable.h."""
        canonical = self.lib.getCanonicalType(t)
        kind = canonical.kind
        const = "" if top or not self.lib.isConstQualifiedType(canonical) else "const-"
        size = self.lib.Type_getSizeOf(canonical)
        if kind == lc.VOID:
            return const + "void"
        if kind in (lc.CHAR_S, lc.CHAR_U):
            return const + "char"
        if kind in lc.UNSIGNED_KINDS or kind in lc.SIGNED_KINDS:
            if "wchar_t" in self.typedef_names(t):
                return const + "wchar"
            return const + ("u" if kind in lc.UNSIGNED_KINDS else "i") + str(size)
        if kind == lc.ENUM:
            integer = self.lib.getCanonicalType(self.lib.getEnumDeclIntegerType(self.lib.getTypeDeclaration(canonical)))
            return const + ("u" if integer.kind in lc.UNSIGNED_KINDS else "i") + str(size)
        if kind in lc.FLOAT_KINDS:
            return const + "f" + str(size)
        if kind == lc.POINTER:
            sugared = self.structural(t, lc.POINTER) or canonical
            return const + "ptr>" + self.describe(self.lib.getPointeeType(sugared), top=False)
        if kind == lc.RECORD:
            declaration = self.lib.getTypeDeclaration(canonical)
            self._pending.append(declaration)
            word = "union:" if declaration.kind == lc.UNION_DECL else "struct:"
            return const + word + self.record_name(declaration)
        if kind in (lc.FUNCTION_PROTO, lc.FUNCTION_NOPROTO):
            return "func"
        if kind in (lc.CONSTANT_ARRAY, lc.INCOMPLETE_ARRAY):
            sugared = self.structural(t, kind) or canonical
            count = max(self.lib.getArraySize(sugared), 0)
            return const + f"array[{count}]>" + self.describe(self.lib.getArrayElementType(sugared), top=False)
        if kind == lc.VECTOR:
            return const + "vector"
        return const + "other"

    def value(self, t, name):
        """A parameter or result: (SIZE, TYPE, NAME, SPELLING)."""
        size = max(self.lib.Type_getSizeOf(self.lib.getCanonicalType(t)), 0)
        spelling = self.lib.text(self.lib.getTypeSpelling(t))
        return (size, self.describe(t), name or "-", spelling)

    def parameter(self, t, name):
        """A parameter as the function takes it: one of array type (CHAR szPatchCode[39], a
        jmp_buf) is the address of its first element, as C adjusts it."""
        canonical = self.lib.getCanonicalType(t)
        if canonical.kind not in (lc.CONSTANT_ARRAY, lc.INCOMPLETE_ARRAY):
            return self.value(t, name)
        sugared = self.structural(t, canonical.kind) or canonical
        element = self.describe(self.lib.getArrayElementType(sugared), top=False)
        return (self.pointer_size, "ptr>" + element, name or "-", self.lib.text(self.lib.getTypeSpelling(t)))

    # -- declarations ----------------------------------------------------------------------

    def add_function(self, cursor):
        name = self.lib.text(self.lib.getCursorSpelling(cursor))
        if name in self.functions:
            return
        # A static function is no DLL's export, nor is an intrinsic of the compiler's own headers.
        if self.lib.Cursor_getStorageClass(cursor) == lc.STORAGE_STATIC:
            return
        if self.lib.file_of(cursor).startswith(self.builtin_include + "/"):
            return
        function_type = self.lib.getCursorType(cursor)
        convention = lc.CALLING_CONVENTIONS.get(self.lib.getFunctionTypeCallingConv(function_type), "other")
        count = self.lib.Cursor_getNumArguments(cursor)
        if self.lib.getCanonicalType(function_type).kind == lc.FUNCTION_NOPROTO:
            arity, count = "unprototyped", 0
        else:
            arity = "variadic" if self.lib.isFunctionTypeVariadic(function_type) else "fixed"
        columns = [self.value(self.lib.getResultType(function_type), "")]
        for i in range(count):
            parameter = self.lib.Cursor_getArgument(cursor, i)
            columns.append(self.parameter(self.lib.getCursorType(parameter),
                                      self.lib.text(self.lib.getCursorSpelling(parameter))))
        self.functions[name] = Function(convention, arity, self.header_of(cursor), columns)

    def note_typedef(self, cursor):
        name = self.lib.text(self.lib.getCursorSpelling(cursor))
        canonical = self.lib.getCanonicalType(self.lib.getTypedefDeclUnderlyingType(cursor))
        if canonical.kind != lc.RECORD:
            return
        declaration = self.lib.getTypeDeclaration(canonical)
        tag = self.lib.text(self.lib.getCursorSpelling(declaration))
        if not tag or "(" in tag or self.lib.Cursor_isAnonymous(declaration):
            self._typedef_names.setdefault(self.lib.text(self.lib.getCursorUSR(declaration)), name)
        tag = self.record_name(declaration)
        if tag != "-" and tag != name:
            self.aliases.setdefault(name, tag)
        self._pending.append(declaration)

    def member_offset(self, container, member):
        """The bit offset of an anonymous member record within the record type `container`.
        libclang gives offsets of named fields only; offsetof looks through anonymous members,
        so a named field inside tells where the member starts."""
        for child in self.lib.children(member):
            name = self.lib.text(self.lib.getCursorSpelling(child))
            if child.kind == lc.FIELD_DECL and name:
                return self.lib.Type_getOffsetOf(container, name.encode()) - self.lib.Cursor_getOffsetOfField(child)
        for child in self.lib.children(member):
            if self.is_anonymous_member(child):
                inner = self.lib.getCanonicalType(self.lib.getCursorType(member))
                return self.member_offset(container, child) - self.member_offset(inner, child)
        raise RuntimeError("an anonymous member without named fields")

    def is_anonymous_member(self, cursor):
        return cursor.kind in (lc.STRUCT_DECL, lc.UNION_DECL) and self.lib.Cursor_isAnonymousRecordDecl(cursor)

    def fields(self, declaration, base_bits, prefix, out):
        """Each field of a record as (OFFSET, SIZE, TYPE, NAME), in declaration order: a named
        member record's own row before its members' rows; an anonymous member has no row of
        its own, its members are the record's."""
        record = self.lib.getCanonicalType(self.lib.getCursorType(declaration))
        for field in self.lib.children(declaration):
            if self.is_anonymous_member(field):
                self.fields(field, base_bits + self.member_offset(record, field), prefix, out)
                continue
            if field.kind != lc.FIELD_DECL:
                continue
            name = self.lib.text(self.lib.getCursorSpelling(field))
            t = self.lib.getCursorType(field)
            canonical = self.lib.getCanonicalType(t)
            size = max(self.lib.Type_getSizeOf(canonical), 0)
            bits = base_bits + self.lib.Cursor_getOffsetOfField(field)
            if self.lib.Cursor_isBitField(field):
                unit = size * 8
                start = bits // unit * unit
                width = self.lib.getFieldDeclBitWidth(field)
                out.append((start // 8, size, f"bits[{bits - start}:{width}]>{self.describe(t)}", prefix + name))
                continue
            out.append((bits // 8, size, self.describe(t), prefix + name))
            if canonical.kind == lc.RECORD:
                self.fields(self.lib.getTypeDeclaration(canonical), bits, f"{prefix}{name}.", out)

    def lay_out(self, declaration):
        canonical = self.lib.getCanonicalType(self.lib.getCursorType(declaration))
        size = self.lib.Type_getSizeOf(canonical)
        name = self.record_name(declaration)
        if size < 0 or name == "-" or name in self.structures:
            return  # incomplete (a handle's tag, an opaque type), or nameless
        kind = "union" if declaration.kind == lc.UNION_DECL else "struct"
        align = self.lib.Type_getAlignOf(canonical)
        definition = self.lib.getTypeDeclaration(canonical)
        self.structures[name] = None  # taken while its fields name it
        rows = []
        self.fields(definition, 0, "", rows)
        self.structures[name] = Structure(kind, size, align, self.header_of(definition), rows)

    def read(self, unit):
        for cursor in self.lib.children(self.lib.getTranslationUnitCursor(unit)):
            if cursor.kind == lc.FUNCTION_DECL:
                self.add_function(cursor)
            elif cursor.kind == lc.TYPEDEF_DECL:
                self.note_typedef(cursor)
            elif cursor.kind in (lc.STRUCT_DECL, lc.UNION_DECL) and self.lib.isCursorDefinition(cursor):
                self._pending.append(cursor)
        while self._pending:
            self.lay_out(self._pending.pop())


def records_named(word):
    return RECORD_NAME.findall(word)


def kept(width, exports):
    """The functions that a DLL exports (a package can call no other), with their DLLs, and
    the structures and typedef names that their types reach, through fields too."""
    functions = {name: (function, exports[name]) for name, function in width.functions.items() if name in exports}
    reached, pending = set(), []
    for function, _ in functions.values():
        for value in function.values:
            pending += records_named(value[1])
    while pending:
        name = pending.pop()
        if name in reached or width.structures.get(name) is None:
            continue
        reached.add(name)
        for field in width.structures[name].fields:
            pending += records_named(field[2])
    structures = {name: width.structures[name] for name in reached}
    aliases = {name: tag for name, tag in width.aliases.items() if tag in structures}
    return functions, structures, aliases


def pair(a, b):
    """One column for both widths: the value, or 32-bit/64-bit where they differ."""
    return str(a) if a == b else f"{a}/{b}"


def function_columns(function, dlls):
    values = [f"{size} {word} {name} {spelling}" for size, word, name, spelling in function.values]
    return [",".join(dlls), function.convention, function.arity, function.header] + values


def merged_function(a, b):
    """The columns of a function that both widths declare alike, but for sizes and the
    convention; None when they differ otherwise."""
    (fa, dlls_a), (fb, dlls_b) = a, b
    if dlls_a != dlls_b or (fa.arity, fa.header) != (fb.arity, fb.header) or len(fa.values) != len(fb.values):
        return None
    values = []
    for va, vb in zip(fa.values, fb.values):
        if va[1:] != vb[1:]:
            return None
        values.append(f"{pair(va[0], vb[0])} {va[1]} {va[2]} {va[3]}")
    return [",".join(dlls_a), pair(fa.convention, fb.convention), fa.arity, fa.header] + values


def structure_columns(structure):
    fields = [f"{offset} {size} {word} {name}" for offset, size, word, name in structure.fields]
    return [structure.kind, str(structure.size), str(structure.alignment), structure.header] + fields


def merged_structure(a, b):
    if (a.kind, a.header) != (b.kind, b.header) or len(a.fields) != len(b.fields):
        return None
    fields = []
    for fa, fb in zip(a.fields, b.fields):
        if fa[2:] != fb[2:]:
            return None
        fields.append(f"{pair(fa[0], fb[0])} {pair(fa[1], fb[1])} {fa[2]} {fa[3]}")
    return [a.kind, pair(a.size, b.size), pair(a.alignment, b.alignment), a.header] + fields


def table_lines(kind, entries32, entries64, columns, merged):
    """One line per name for both widths where it merges, else one per width."""
    lines = []
    for name in sorted(set(entries32) | set(entries64)):
        a, b = entries32.get(name), entries64.get(name)
        both = merged(a, b) if a is not None and b is not None else None
        if both is not None:
            lines.append("\t".join([kind, "32,64", name] + both))
            continue
        for bits, entry in ((32, a), (64, b)):
            if entry is not None:
                lines.append("\t".join([kind, str(bits), name] + columns(entry)))
    return lines


def resource_dir(clang):
    return subprocess.run([clang, "-print-resource-dir"], check=True, capture_output=True, text=True).stdout.strip()


def libclang_path(resource):
    # LLVM's layout: PREFIX/lib/clang/VERSION is the resource folder, PREFIX/lib holds libclang.
    lib = pathlib.Path(resource).parent.parent
    for name in ("libclang.so.1", "libclang.so"):
        if (lib / name).exists():
            return str(lib / name)
    raise RuntimeError(f"no libclang in {lib} (Debian: libclang1-14)")


def mingw_version(include):
    """mingw-w64's version, MAJOR.MINOR.BUGFIX, from its _mingw_mac.h."""
    parts = {}
    for line in (pathlib.Path(include) / "_mingw_mac.h").read_text(errors="replace").splitlines():
        words = line.split()
        if len(words) == 3 and words[0] == "#define" and words[1].startswith("__MINGW64_VERSION_"):
            parts[words[1][len("__MINGW64_VERSION_"):]] = words[2]
    return ".".join(parts.get(part, "?") for part in ("MAJOR", "MINOR", "BUGFIX"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--clang", default="clang")
    parser.add_argument("--mingw-root", default="/usr", help="the folder of TRIPLE/include and TRIPLE/lib")
    parser.add_argument("--output", required=True)
    parser.add_argument("headers", nargs="+")
    options = parser.parse_args()

    resource = resource_dir(options.clang)
    lib = lc.Library(libclang_path(resource))
    index = lib.createIndex(0, 0)
    widths, versions = {}, set()
    for bits, triple in TARGETS.items():
        include = f"{options.mingw_root}/{triple}/include"
        if not os.path.exists(f"{include}/windows.h"):
            sys.exit(f"make_table: no windows.h in {include} (Debian: mingw-w64-common)")
        versions.add(mingw_version(include))
        arguments = ["-x", "c", f"--target={triple}", "-nostdinc", "-resource-dir", resource,
                     "-isystem", f"{resource}/include", "-isystem", include,
                     # The kernel-mode headers include each other by bare name.
                     "-idirafter", f"{include}/ddk"]
        width = Width(lib, include, f"{resource}/include", bits // 8)
        for header in options.headers:
            unit = lib.parse(index, header, arguments)
            width.read(unit)
            lib.disposeTranslationUnit(unit)
        exports = import_libraries.exports(f"{options.mingw_root}/{triple}/lib")
        if not exports:
            sys.exit(f"make_table: no import libraries in {options.mingw_root}/{triple}/lib (Debian: mingw-w64-common)")
        widths[bits] = kept(width, exports)
    lib.disposeIndex(index)

    (functions32, structures32, aliases32), (functions64, structures64, aliases64) = widths[32], widths[64]
    lines = table_lines("F", functions32, functions64, lambda f: function_columns(*f), merged_function)
    lines += table_lines("S", structures32, structures64, structure_columns, merged_structure)
    lines += table_lines("A", aliases32, aliases64, lambda tag: [tag], lambda a, b: [a] if a == b else None)
    for line in lines:
        if "\n" in line or "\r" in line:
            sys.exit(f"make_table: a line break inside an entry: {line[:80]!r}")
    text = (f"{FORMAT_LINE}\n"
            f"# Prototypes and structure layouts of mingw-w64 {' '.join(sorted(versions))}'s headers at 32 and 64 bits,\n"
            f"# for the functions that its import libraries say a DLL exports; written by\n"
            f"# src/check/windows-api/make_table.py, read by src/check/WindowsApiTable.cpp.\n"
            + "".join(line + "\n" for line in lines))
    temporary = options.output + ".part"
    with open(temporary, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)
    os.replace(temporary, options.output)


if __name__ == "__main__":
    main()
