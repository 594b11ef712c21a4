"""Which DLL exports each function, as mingw-w64's import libraries (TRIPLE/lib/lib*.a) say.

An import library is an ar archive of small COFF objects that dlltool wrote: one object per
export, whose .idata$6 section holds the export's name, refers to the library's head object
(a symbol _head_X), which refers to its tail object (a symbol X_iname), whose .idata$7 section
holds the DLL's name. Libraries in the short import format (llvm-dlltool's) name both in one
member. Read by make_table.py only.
"""
import pathlib
import struct

AR_MAGIC = b"!<arch>\n"
SHORT_IMPORT = b"\0\0\xff\xff"
MACHINES = (0x14C, 0x8664)  # i386, x86-64
STORAGE_EXTERNAL = 2


def archive_members(data):
    """The bodies of an ar archive's members, without its symbol and name tables."""
    position = len(AR_MAGIC)
    while position + 60 <= len(data):
        header = data[position:position + 60]
        name = header[:16].rstrip()
        size = int(header[48:58])
        if name not in (b"/", b"//", b"/SYM64/"):
            yield data[position + 60:position + 60 + size]
        position += 60 + size + (size & 1)


def coff_object(body):
    """The sections (name -> bytes) and external symbols (name, defined) of a COFF object;
    None for a member that is none."""
    if len(body) < 20:
        return None
    machine, section_count, _, symbols_at, symbol_count, optional_size, _ = struct.unpack_from("<HHIIIHH", body, 0)
    if machine not in MACHINES:
        return None
    sections = {}
    for i in range(section_count):
        at = 20 + optional_size + 40 * i
        name = body[at:at + 8].rstrip(b"\0")
        size, data_at = struct.unpack_from("<II", body, at + 16)
        sections.setdefault(name, body[data_at:data_at + size])
    strings_at = symbols_at + 18 * symbol_count
    symbols = []
    i = 0
    while i < symbol_count:
        at = symbols_at + 18 * i
        raw = body[at:at + 8]
        if raw[:4] == b"\0\0\0\0":
            start = strings_at + struct.unpack_from("<I", raw, 4)[0]
            name = body[start:body.index(b"\0", start)]
        else:
            name = raw.rstrip(b"\0")
        section, storage, auxiliaries = struct.unpack_from("<hxxBB", body, at + 12)
        if storage == STORAGE_EXTERNAL:
            symbols.append((name.decode("latin-1"), section > 0))
        i += 1 + auxiliaries
    return sections, symbols


def short_import(body):
    """(export name, DLL) of a member in the short import format."""
    size, _, kind = struct.unpack_from("<IHH", body, 12)
    symbol, dll = body[20:20 + size].split(b"\0")[:2]
    name = symbol.decode("latin-1")
    name_type = (kind >> 2) & 7
    if name_type in (2, 3):  # the symbol without its prefix, and with 3 its @N too
        name = name.lstrip("_?@")
        if name_type == 3:
            name = name.split("@")[0]
    return name, dll.decode("latin-1")


def library_exports(path):
    """(export name, DLL name) of each export of one import library."""
    data = pathlib.Path(path).read_bytes()
    if not data.startswith(AR_MAGIC):
        return []
    dll_of_iname = {}  # X_iname -> the DLL's name
    iname_of_head = {}  # _head_X -> X_iname
    imports = []  # (export name, the head it refers to)
    found = []
    for body in archive_members(data):
        if body[:4] == SHORT_IMPORT:
            found.append(short_import(body))
            continue
        parsed = coff_object(body)
        if not parsed:
            continue
        sections, symbols = parsed
        defined = [name for name, is_defined in symbols if is_defined]
        referred = [name for name, is_defined in symbols if not is_defined]
        for name in defined:
            if name.endswith("_iname") and b".idata$7" in sections:
                dll_of_iname[name] = sections[b".idata$7"].rstrip(b"\0").decode("latin-1")
            if "_head_" in name:
                inames = [r for r in referred if r.endswith("_iname")]
                if inames:
                    iname_of_head[name] = inames[0]
        hint_name = sections.get(b".idata$6", b"")
        heads = [r for r in referred if "_head_" in r]
        if len(hint_name) > 2 and heads:
            imports.append((hint_name[2:].split(b"\0")[0].decode("latin-1"), heads[0]))
    for name, head in imports:
        dll = dll_of_iname.get(iname_of_head.get(head, ""))
        if dll:
            found.append((name, dll))
    return found


def is_callable_dll(name):
    """A DLL that a package's Module names: not an API set (api-ms-win-*, ext-ms-*), which the
    loader resolves to one of these, nor a driver or kernel image."""
    return name.endswith(".dll") and not name.startswith(("api-ms-win-", "ext-ms-"))


# The DLLs named first when several export a function: the ones the Windows documentation names.
PREFERRED = ["kernel32.dll", "user32.dll", "advapi32.dll", "shell32.dll", "shlwapi.dll", "ole32.dll",
             "oleaut32.dll", "gdi32.dll", "msvcrt.dll", "ntdll.dll"]


def dll_order(name):
    return (PREFERRED.index(name) if name in PREFERRED else len(PREFERRED), name)


def exports(library_folder):
    """Every export name of the folder's import libraries -> the DLLs that export it, in the
    order of dll_order (lower case)."""
    dlls = {}
    for library in sorted(pathlib.Path(library_folder).glob("lib*.a")):
        for name, dll in library_exports(library):
            dll = dll.lower()
            if is_callable_dll(dll):
                dlls.setdefault(name, set()).add(dll)
    return {name: sorted(found, key=dll_order) for name, found in dlls.items()}
