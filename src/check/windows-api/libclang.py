"""The few entry points of libclang's C interface that the table's generator uses, through ctypes.

Debian's libclang1 brings the library with clang itself; its Python bindings are a package of
their own, for Debian's interpreter only. These declarations follow clang-c/Index.h.
"""
import ctypes


class Cursor(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int), ("xdata", ctypes.c_int), ("data", ctypes.c_void_p * 3)]


class Type(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int), ("data", ctypes.c_void_p * 2)]


class String(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("private_flags", ctypes.c_uint)]


class SourceLocation(ctypes.Structure):
    _fields_ = [("ptr_data", ctypes.c_void_p * 2), ("int_data", ctypes.c_uint)]


# Cursor kinds
STRUCT_DECL, UNION_DECL, ENUM_DECL, FIELD_DECL, FUNCTION_DECL, TYPEDEF_DECL = 2, 3, 5, 6, 8, 20
STORAGE_STATIC = 3
# Type kinds
INVALID, UNEXPOSED, VOID, BOOL = 0, 1, 2, 3
CHAR_U, UCHAR, CHAR16, CHAR32, USHORT, UINT, ULONG, ULONGLONG, UINT128 = 4, 5, 6, 7, 8, 9, 10, 11, 12
CHAR_S, SCHAR, WCHAR, SHORT, INT, LONG, LONGLONG, INT128 = 13, 14, 15, 16, 17, 18, 19, 20
FLOAT, DOUBLE, LONGDOUBLE = 21, 22, 23
POINTER, RECORD, ENUM, TYPEDEF = 101, 105, 106, 107
FUNCTION_NOPROTO, FUNCTION_PROTO, CONSTANT_ARRAY, VECTOR, INCOMPLETE_ARRAY = 110, 111, 112, 113, 114
ELABORATED, ATTRIBUTED = 119, 163
UNSIGNED_KINDS = {BOOL, CHAR_U, UCHAR, CHAR16, CHAR32, USHORT, UINT, ULONG, ULONGLONG, UINT128}
SIGNED_KINDS = {CHAR_S, SCHAR, WCHAR, SHORT, INT, LONG, LONGLONG, INT128}
FLOAT_KINDS = {FLOAT, DOUBLE, LONGDOUBLE}
# Calling conventions
CALLING_CONVENTIONS = {1: "cdecl", 2: "stdcall", 3: "fastcall", 4: "thiscall", 10: "win64", 12: "vectorcall"}
# Translation unit options and diagnostic severities
SKIP_FUNCTION_BODIES = 0x40
SEVERITY_ERROR = 3

VISITOR = ctypes.CFUNCTYPE(ctypes.c_int, Cursor, Cursor, ctypes.c_void_p)
VISIT_CONTINUE = 1

_SIGNATURES = {
    "clang_createIndex": ([ctypes.c_int, ctypes.c_int], ctypes.c_void_p),
    "clang_disposeIndex": ([ctypes.c_void_p], None),
    "clang_parseTranslationUnit2": ([ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_char_p), ctypes.c_int,
                                     ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint, ctypes.POINTER(ctypes.c_void_p)],
                                    ctypes.c_int),
    "clang_disposeTranslationUnit": ([ctypes.c_void_p], None),
    "clang_getNumDiagnostics": ([ctypes.c_void_p], ctypes.c_uint),
    "clang_getDiagnostic": ([ctypes.c_void_p, ctypes.c_uint], ctypes.c_void_p),
    "clang_getDiagnosticSeverity": ([ctypes.c_void_p], ctypes.c_int),
    "clang_formatDiagnostic": ([ctypes.c_void_p, ctypes.c_uint], String),
    "clang_disposeDiagnostic": ([ctypes.c_void_p], None),
    "clang_getCString": ([String], ctypes.c_char_p),
    "clang_disposeString": ([String], None),
    "clang_getTranslationUnitCursor": ([ctypes.c_void_p], Cursor),
    "clang_visitChildren": ([Cursor, VISITOR, ctypes.c_void_p], ctypes.c_uint),
    "clang_getCursorSpelling": ([Cursor], String),
    "clang_getCursorUSR": ([Cursor], String),
    "clang_getCursorType": ([Cursor], Type),
    "clang_getCursorLocation": ([Cursor], SourceLocation),
    "clang_getSpellingLocation": ([SourceLocation, ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_uint),
                                   ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint)], None),
    "clang_getFileName": ([ctypes.c_void_p], String),
    "clang_isCursorDefinition": ([Cursor], ctypes.c_uint),
    "clang_Cursor_isAnonymous": ([Cursor], ctypes.c_uint),
    "clang_Cursor_isAnonymousRecordDecl": ([Cursor], ctypes.c_uint),
    "clang_Cursor_getStorageClass": ([Cursor], ctypes.c_int),
    "clang_Cursor_isBitField": ([Cursor], ctypes.c_uint),
    "clang_getFieldDeclBitWidth": ([Cursor], ctypes.c_int),
    "clang_Cursor_getOffsetOfField": ([Cursor], ctypes.c_longlong),
    "clang_Cursor_getNumArguments": ([Cursor], ctypes.c_int),
    "clang_Cursor_getArgument": ([Cursor, ctypes.c_uint], Cursor),
    "clang_getTypedefDeclUnderlyingType": ([Cursor], Type),
    "clang_getEnumDeclIntegerType": ([Cursor], Type),
    "clang_getTypeDeclaration": ([Type], Cursor),
    "clang_getCanonicalType": ([Type], Type),
    "clang_getTypeSpelling": ([Type], String),
    "clang_getPointeeType": ([Type], Type),
    "clang_getArrayElementType": ([Type], Type),
    "clang_getArraySize": ([Type], ctypes.c_longlong),
    "clang_getResultType": ([Type], Type),
    "clang_isFunctionTypeVariadic": ([Type], ctypes.c_uint),
    "clang_getFunctionTypeCallingConv": ([Type], ctypes.c_int),
    "clang_isConstQualifiedType": ([Type], ctypes.c_uint),
    "clang_Type_getNamedType": ([Type], Type),
    "clang_Type_getModifiedType": ([Type], Type),
    "clang_Type_getSizeOf": ([Type], ctypes.c_longlong),
    "clang_Type_getAlignOf": ([Type], ctypes.c_longlong),
    "clang_Type_getOffsetOf": ([Type, ctypes.c_char_p], ctypes.c_longlong),
}


class Library:
    """libclang loaded from one file, with its entry points typed."""

    def __init__(self, path):
        self._lib = ctypes.CDLL(path)
        for name, (arguments, result) in _SIGNATURES.items():
            function = getattr(self._lib, name)
            function.argtypes = arguments
            function.restype = result
            setattr(self, name[len("clang_"):], function)

    def text(self, string):
        """A CXString's text, and the string disposed of."""
        value = self.getCString(string)
        self.disposeString(string)
        return value.decode("utf-8") if value else ""

    def children(self, cursor):
        """The direct children of a cursor, in source order."""
        found = []

        def visit(child, _parent, _data):
            found.append(child)
            return VISIT_CONTINUE

        self.visitChildren(cursor, VISITOR(visit), None)
        return found

    def parse(self, index, path, arguments):
        """A translation unit of the file, or an error with the compiler's messages."""
        argv = (ctypes.c_char_p * len(arguments))(*[a.encode() for a in arguments])
        unit = ctypes.c_void_p()
        status = self.parseTranslationUnit2(index, path.encode(), argv, len(arguments), None, 0,
                                            SKIP_FUNCTION_BODIES, ctypes.byref(unit))
        if status != 0:
            raise RuntimeError(f"libclang could not parse {path} (error {status})")
        errors = []
        for i in range(self.getNumDiagnostics(unit)):
            diagnostic = self.getDiagnostic(unit, i)
            if self.getDiagnosticSeverity(diagnostic) >= SEVERITY_ERROR:
                errors.append(self.text(self.formatDiagnostic(diagnostic, 0x1 | 0x2)))
            self.disposeDiagnostic(diagnostic)
        if errors:
            self.disposeTranslationUnit(unit)
            raise RuntimeError(f"{path}: " + "\n".join(errors[:20]))
        return unit

    def file_of(self, cursor):
        """The file a cursor is spelled in, or ''."""
        file = ctypes.c_void_p()
        self.getSpellingLocation(self.getCursorLocation(cursor), ctypes.byref(file), None, None, None)
        return self.text(self.getFileName(file)) if file.value else ""
