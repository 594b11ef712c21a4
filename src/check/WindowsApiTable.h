#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "WindowsApiType.h"

// The Windows API as mingw-w64's headers declare it, at 32 and at 64 bits: each function's
// prototype and each structure's layout, read from the table that the build writes
// (windows-api.txt, by src/check/windows-api/make_table.py) beside zelk-check.
//
// The table is text, one entry a line, its columns separated by tabs; lines starting with '#'
// are comments. The first other line is "zelk-windows-api 2". Then, for WIDTHS "32", "64" or
// "32,64" (an entry that both widths declare alike but for sizes, offsets, alignments and the
// convention: each of those columns or words may be "A/B", A at 32 bits and B at 64):
//
//   F WIDTHS NAME DLLS CONVENTION ARITY HEADER RESULT PARAMETER...
//       DLLS the DLLs that export the function, in lower case, separated by commas, the one
//       the documentation names first (kernel32.dll for GetDiskFreeSpaceExW, ntdll.dll for
//       RtlGetVersion). CONVENTION cdecl, stdcall, fastcall, thiscall, vectorcall, win64 or
//       other (at 64 bits every function has one convention, which clang calls cdecl); ARITY
//       fixed, variadic or unprototyped; HEADER the header that declares it ("winbase.h",
//       "ddk/ntddk.h"). RESULT and each PARAMETER: "SIZE TYPE NAME SPELLING", SIZE in bytes,
//       TYPE a type word (WindowsApiType.h), NAME "-" for none (always for the result),
//       SPELLING the type as the header writes it ("LPCWSTR", "SHELLEXECUTEINFOA *"), the rest
//       of the column.
//   S WIDTHS NAME KIND SIZE ALIGNMENT HEADER FIELD...
//       KIND struct or union; each FIELD "OFFSET SIZE TYPE NAME" in bytes. The members of a
//       member structure follow its own field, named "outer.inner"; those of an anonymous
//       member structure or union are the structure's own (SYSTEM_INFO's dwOemId and
//       wProcessorArchitecture at 0). A bit field's OFFSET and SIZE are its storage unit's.
//   A WIDTHS NAME TAG
//       a typedef that names the structure TAG (SYSTEM_INFO for _SYSTEM_INFO).

enum class ApiConvention { Cdecl, Stdcall, Fastcall, Thiscall, Vectorcall, Win64, Other };
enum class ApiArity { Fixed, Variadic, Unprototyped };

// A result, a parameter or a field of a structure.
struct ApiValue {
  unsigned offset = 0;  // fields only
  unsigned size = 0;
  ApiType type;
  std::string name;      // empty for none
  std::string spelling;  // results and parameters only
};

struct ApiPrototype {
  std::string name;
  std::vector<std::string> dlls;  // in lower case, the one to name first first
  ApiConvention convention = ApiConvention::Other;
  ApiArity arity = ApiArity::Fixed;
  std::string header;
  ApiValue result;
  std::vector<ApiValue> parameters;
};

struct ApiStructure {
  std::string name;
  bool isUnion = false;
  unsigned size = 0;
  unsigned alignment = 0;
  std::string header;
  std::vector<ApiValue> fields;
};

class CWindowsApiTable {
 public:
  // Reads the table's text in place of what was read before. False, with "line N: reason",
  // at the first line that is not an entry of the format, or for a name twice at one width
  // or a typedef of a structure the table does not have: such a table is not trusted at all.
  bool Read(std::string_view text, std::string& error);

  // The prototype of the function of exactly this name at 32 or 64 bits; null when none.
  const ApiPrototype* Function(unsigned bits, std::string_view name) const;
  // Every function whose name differs from this one in letter case only, or not at all.
  std::vector<const ApiPrototype*> FunctionsIgnoringCase(unsigned bits, std::string_view name) const;
  // The structure of this tag or typedef name; null when none.
  const ApiStructure* Structure(unsigned bits, std::string_view name) const;
  // The name a structure goes by: the shortest typedef that names the tag (SYSTEM_INFO for
  // _SYSTEM_INFO, OSVERSIONINFOW rather than RTL_OSVERSIONINFOW), or the tag itself.
  std::string StructureName(unsigned bits, std::string_view tag) const;

  std::size_t FunctionCount(unsigned bits) const;
  // The names of the functions at a width, in name order.
  std::vector<std::string> FunctionNames(unsigned bits) const;

 private:
  struct Width {
    std::map<std::string, ApiPrototype, std::less<>> functions;
    std::multimap<std::string, const ApiPrototype*, std::less<>> functionsByFoldedName;
    std::map<std::string, ApiStructure, std::less<>> structures;
    std::map<std::string, std::string, std::less<>> aliases;
  };
  const Width* WidthOf(unsigned bits) const;
  Width widths_[2];  // 32, 64 bits
};

// Reads the table file at path; false, with the file's name in the error, when it cannot be
// read or is no table.
bool LoadWindowsApiTable(const std::string& path, CWindowsApiTable& table, std::string& error);
