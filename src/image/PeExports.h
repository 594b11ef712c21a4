#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/PeHeaders.h"

class ImageBytes;

// One exported function: by name (empty when exported by ordinal only) and ordinal, with
// its RVA, or the "MODULE.Function" text when it forwards to another module.
struct PeExport {
  std::string name;
  std::uint32_t ordinal = 0;  // the biased ordinal, as GetProcAddress takes it
  std::uint32_t rva = 0;
  std::string forwarder;
};

struct PeExportTable {
  PeHeaders headers;
  std::string moduleName;  // the export directory's own name of the module, if readable
  // Named exports in the order of the name table, then those exported by ordinal only in
  // ordinal order. A function with two names appears twice.
  std::vector<PeExport> exports;
};

// Limits that keep a hostile file from making the reader work or allocate without end.
constexpr std::uint32_t kMaxExportFunctions = 65536;  // name ordinals are 16-bit
constexpr std::size_t kMaxExportNameLength = 4096;
// The names and forwarder texts of all exports together, terminators not counted: 65,536
// names of 256 bytes each. The largest export tables that linkers make (tens of thousands of
// decorated C++ names) take a few megabytes; without this bound a file of a few megabytes
// could name one 4,096-byte text 65,536 times and make the reader copy 256 MB.
constexpr std::size_t kMaxExportTextBytes = std::size_t{16} << 20;

// Reads the export directory through image alone: the module is never loaded, and nothing
// outside what image holds is read. A module without an export directory gives an empty
// list and kOk; export texts past kMaxExportTextBytes give kExportNamesTooLong.
PeStatus ReadPeExports(const ImageBytes& image, PeExportTable& table);

// The named export of exactly this name (letter case counts), or null: what GetProcAddress
// finds, so a name whose address is 0 counts as missing.
const PeExport* FindExport(const PeExportTable& table, const char* name);
