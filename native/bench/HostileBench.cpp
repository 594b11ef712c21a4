// Hostile sizes, timed: inputs that no real file needs, built in memory at 1x, 2x and 4x,
// each read as zelk-check reads it. Linear cost shows as ratios of about 2 and 4 between the
// rows of one input; a bound shows as a flat row past it.
//   hostile_bench [--quick]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "CheckRun.h"
#include "image/ImageBytes.h"
#include "image/PeExports.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

void Put16(Bytes& v, std::size_t at, std::uint32_t x) {
  v[at] = static_cast<unsigned char>(x);
  v[at + 1] = static_cast<unsigned char>(x >> 8);
}
void Put32(Bytes& v, std::size_t at, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<unsigned char>(x >> (8 * i));
}

// A PE32 file of `sections` section headers, the last of which holds an export directory
// of `names` names, every one pointing at the same text of `nameLength` bytes. The other
// sections share one block of the file, so the file is mostly its section table.
Bytes HostileModule(std::uint32_t sections, std::uint32_t names, std::uint32_t nameLength) {
  const std::uint32_t ntAt = 0x40, fh = ntAt + 4, oh = fh + 20, optionalSize = 104, st = oh + optionalSize;
  const std::uint32_t headerSize = (st + 40 * sections + 0x1FF) & ~0x1FFu;
  const std::uint32_t filler = headerSize;            // the block every other section maps
  const std::uint32_t exportAt = headerSize + 0x200;  // the last section's raw data
  const std::uint32_t exportSize = 40 + 4 + 4 * names + 2 * names + nameLength + 1;
  const std::uint32_t exportRva = 0x1000 * sections;
  Bytes file(exportAt + exportSize, 0);
  file[0] = 'M';
  file[1] = 'Z';
  Put32(file, 0x3C, ntAt);
  std::memcpy(&file[ntAt], "PE\0\0", 4);
  Put16(file, fh, 0x014C);
  Put16(file, fh + 2, sections);
  Put16(file, fh + 16, optionalSize);
  Put16(file, oh, 0x010B);
  Put32(file, oh + 56, exportRva + exportSize);
  Put32(file, oh + 60, headerSize);
  Put32(file, oh + 92, 1);
  Put32(file, oh + 96, exportRva);
  Put32(file, oh + 100, exportSize);
  for (std::uint32_t i = 0; i < sections; ++i) {
    const std::size_t at = st + 40 * i;
    const bool last = i + 1 == sections;
    Put32(file, at + 8, last ? exportSize : 0x200);
    Put32(file, at + 12, last ? exportRva : 0x1000 * (i + 1));
    Put32(file, at + 16, last ? exportSize : 0x200);
    Put32(file, at + 20, last ? exportAt : filler);
  }
  const std::size_t d = exportAt;
  const std::uint32_t functionsAt = exportRva + 40, namesAt = functionsAt + 4, ordinalsAt = namesAt + 4 * names;
  const std::uint32_t textAt = ordinalsAt + 2 * names;
  Put32(file, d + 16, 1);
  Put32(file, d + 20, 1);
  Put32(file, d + 24, names);
  Put32(file, d + 28, functionsAt);
  Put32(file, d + 32, namesAt);
  Put32(file, d + 36, ordinalsAt);
  Put32(file, d + 40, 0x1000);
  for (std::uint32_t i = 0; i < names; ++i) Put32(file, d + 44 + 4 * i, textAt);
  std::memset(&file[d + (textAt - exportRva)], 'n', nameLength);
  return file;
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

const char* StatusName(PeStatus status) {
  switch (status) {
    case PeStatus::kOk:
      return "read";
    case PeStatus::kNotPe:
      return "not PE";
    case PeStatus::kMalformed:
      return "malformed";
    default:
      return "past a bound";
  }
}

void ModuleRow(const char* what, std::uint32_t sections, std::uint32_t names, std::uint32_t nameLength) {
  const Bytes file = HostileModule(sections, names, nameLength);
  const Clock::time_point start = Clock::now();
  PeFileBytes image(file.data(), file.size());
  PeExportTable table;
  const PeStatus status = ReadPeExports(image, table);
  std::printf("%-34s %8u %8u %9.1f KB %10.3f s  %s\n", what, sections, names, file.size() / 1024.0, Seconds(start),
              StatusName(status));
}

// Checks text as `zelk-check --ini FILE` checks it, and prints the row.
void CheckedRow(const std::string& folder, const char* what, std::uint32_t count, const std::string& text) {
  const std::string path = folder + "/Dll_.ini";
  std::ofstream(path, std::ios::binary) << text;
  CheckRequest request;
  request.iniPath = path;
  Diagnostics out;
  std::string error;
  const Clock::time_point start = Clock::now();
  const bool ran = RunChecks(request, out, error);
  std::printf("%-34s %8u %8s %9.1f KB %10.3f s  %s\n", what, count, "-", text.size() / 1024.0, Seconds(start),
              ran ? "checked" : error.c_str());
}

// One call section with `arguments` ArgN lines (about 24 bytes each).
void ArgumentsRow(const std::string& folder, std::uint32_t arguments) {
  std::string text = "[DLL0]\r\nModule=m.dll\r\nSource=Local\r\nFunc=F\r\n";
  for (std::uint32_t n = 0; n < arguments; ++n) text += "Arg" + std::to_string(n) + "=in, 1, NUMBER\r\n";
  CheckedRow(folder, "zelk-check --ini, ArgN lines", arguments, text);
}

// One call section with `keys` keys that no action reads: a finding, with its line, each.
void UnknownKeysRow(const std::string& folder, std::uint32_t keys) {
  std::string text = "[DLL0]\r\nModule=m.dll\r\nSource=Local\r\nFunc=F\r\n";
  for (std::uint32_t n = 0; n < keys; ++n) text += "Key" + std::to_string(n) + "=x\r\n";
  CheckedRow(folder, "zelk-check --ini, unknown keys", keys, text);
}

// `sections` layout sections (an unused-layout note each), lines ended by LF alone.
void LfSectionsRow(const std::string& folder, std::uint32_t sections) {
  std::string text = "[DLL0]\nModule=m.dll\nSource=Local\nFunc=F\n";
  for (std::uint32_t n = 0; n < sections; ++n) text += "[S" + std::to_string(n) + "]\nField0=u8\n";
  CheckedRow(folder, "zelk-check --ini, LF-only sections", sections, text);
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  char folder[] = "/tmp/hostile_bench.XXXXXX";
  if (!mkdtemp(folder)) return 1;
  std::printf("%-34s %8s %8s %12s %12s  %s\n", "input", "sections", "names", "file", "time", "outcome");
  // The reader's own work: names of 4,096 bytes through one section, 1x 2x 4x.
  for (std::uint32_t names : {1024u, 2048u, 4096u}) ModuleRow("export names, 1 section", 1, names, 4096);
  // The same through the last of many sections, and the PE format's largest counts.
  for (std::uint32_t names : {64u, 128u, 256u}) ModuleRow("export names, 96 sections", 96, names, 4096);
  for (std::uint32_t names : {64u, 128u, 256u}) ModuleRow("export names, 65535 sections", 65535, names, 4096);
  if (!quick) ModuleRow("export names, 65535 sections", 65535, 65535, 4096);
  for (std::uint32_t names : {16384u, 32768u, 65535u}) ModuleRow("export names past 16 MiB", 1, names, 4096);
  // The checker on description files: 1x 2x 4x.
  for (std::uint32_t arguments : {11000u, 22000u, 44000u}) ArgumentsRow(folder, arguments);
  if (!quick) ArgumentsRow(folder, 400000);
  for (std::uint32_t keys : {10000u, 20000u, 40000u}) UnknownKeysRow(folder, keys);
  for (std::uint32_t sections : {50000u, 100000u, 200000u}) LfSectionsRow(folder, sections);
  std::remove((std::string(folder) + "/Dll_.ini").c_str());
  rmdir(folder);
  return 0;
}
