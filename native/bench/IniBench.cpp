// Timings of the INI reader on generated files:
//   1. double-byte parse (code page 932, delimiters on trail bytes) of 1 MB and 10 MB, as
//      CIniFile::Load does it after its read (text from the buffer, the lazy table's parse),
//      the same load followed by a lookup of every section and key (so that every section
//      is parsed), the whole-table parse, and the line scan alone; the ratios show whether
//      parsing stays linear;
//   2. description files of 11, 101 and 1001 action sections: our load (text from the
//      file's bytes, parse) plus a lookup of every entry, against inih parsing the same bytes
//      into an ordered map and looking up the same entries;
//   3. description files whose lines end in LF alone, of 4,000 and 16,000 sections: the load
//      and a lookup in every section, as start-up reads a file; the ratio shows whether
//      reading each section stays linear.
// The file bytes are made in memory; reading them from disk is the same for both readers.
#include <ini.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ini/IniCodePage.h"
#include "ini/IniFileText.h"
#include "ini/IniLazyTable.h"
#include "ini/IniTable.h"
#include "ini/IniTextScan.h"

namespace {

using Clock = std::chrono::steady_clock;

// Best of several rounds, each long enough to be measured well; seconds per call. Works
// compared with each other run in turns within each round, so that a burst of other load
// on the machine slows all of them rather than one.
std::vector<double> SecondsPerCallInTurns(const std::vector<std::function<void()>>& works) {
  std::vector<double> best(works.size(), 1e30);
  for (int round = 0; round < 5; ++round) {
    for (std::size_t w = 0; w < works.size(); ++w) {
      int calls = 0;
      auto start = Clock::now();
      double elapsed = 0;
      do {
        works[w]();
        ++calls;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
      } while (elapsed < 0.1);
      best[w] = std::min(best[w], elapsed / calls);
    }
  }
  return best;
}

double SecondsPerCall(const std::function<void()>& work) { return SecondsPerCallInTurns({work})[0]; }

// A process loads its file once, with nothing of it in the caches: the median of single
// calls, each after a write over more memory than the caches hold, the works in turns.
std::vector<double> ColdSecondsPerCallInTurns(const std::vector<std::function<void()>>& works, int calls) {
  static std::vector<char> scratch(64u << 20);
  std::vector<std::vector<double>> seconds(works.size());
  for (int call = 0; call < calls; ++call) {
    for (std::size_t w = 0; w < works.size(); ++w) {
      for (std::size_t i = 0; i < scratch.size(); i += 64) ++scratch[i];
      auto start = Clock::now();
      works[w]();
      seconds[w].push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
  }
  std::vector<double> medians;
  for (std::vector<double>& each : seconds) {
    std::sort(each.begin(), each.end());
    medians.push_back(each[each.size() / 2]);
  }
  return medians;
}

std::string NotUtf16(const std::u16string&, unsigned) { return std::string(); }

// What CIniFile::Load does: the table emptied first (its text freed before the next read),
// a buffer of the file's bytes and zero bytes after them, the text from the buffer, the parse.
template <class Table>
void LoadTable(Table& table, const std::string& fileBytes) {
  table.Clear();
  std::string buffer(fileBytes.size() + kReadBufferSlack, '\0');
  std::memcpy(&buffer[0], fileBytes.data(), fileBytes.size());
  table.Parse(IniTextFromFileBytes(std::move(buffer), fileBytes.size(), &NotUtf16, 0));
}

// The line splitting of a parse alone: every line end found under the trail-byte rule, then
// the "=" of each line. This is where a re-walk from the start would make parsing quadratic.
std::size_t ScanLines(const IniCodePage& page, std::string_view text) {
  std::size_t found = 0;
  for (std::size_t position = 0; position < text.size();) {
    std::size_t end = FindIniCrLf(page, text, position);
    if (end == std::string_view::npos) break;
    found += FindIniByte(page, text.substr(position, end - position), 0, '=') != std::string_view::npos;
    position = end + 2;
  }
  return found;
}

struct Entry {
  std::string section;
  std::string key;
};

// Shift-JIS text in which many trail bytes equal "[", "]", "=", ";" or "\\". Every section
// and key it holds goes to entries, once per line.
std::string DoubleByteFile(std::size_t size, std::vector<Entry>& entries) {
  static const char* const kTrails[] = {"\x81\x5B", "\x81\x5D", "\x83\x5C", "\x82\x60",
                                        "\x88\x3D", "\x95\x3B", "\xE0\x5D", "\x8A\x5B"};
  std::string text;
  text.reserve(size + 200);
  unsigned n = 0;
  while (text.size() < size) {
    const std::string section = std::string("\x8C\x9F") + kTrails[n % 8] + std::to_string(n / 20);
    text += "[" + section + "]\r\n";
    for (int k = 0; k < 8; ++k, ++n) {
      const std::string key = kTrails[(n + k) % 8] + ("key" + std::to_string(k)) + kTrails[(n + 3) % 8];
      entries.push_back(Entry{section, key});
      text += key;
      text += "=";
      for (int v = 0; v < 6; ++v) text += kTrails[(n + v) % 8];
      text += "\r\n";
    }
  }
  return text;
}

// A description file like those that installer authors write: one section per action.
std::string DescriptionFile(int sections, std::vector<Entry>& entries) {
  std::string text;
  for (int i = 0; i < sections; ++i) {
    std::string name = "DLL" + std::to_string(i);
    text += "[" + name + "]\r\n";
    const std::pair<const char*, std::string> keys[] = {
        {"Module", "helper" + std::to_string(i % 7) + ".dll"},
        {"Source", "Binary, HelperBinary" + std::to_string(i % 7)},
        {"Func", "Function" + std::to_string(i)},
        {"Return", "RESULT" + std::to_string(i) + ", NUMBER"},
        {"Arg0", "in, [INSTALLDIR], STRING"},
        {"Arg1", "in, " + std::to_string(i * 3) + ", NUMBER"},
        {"Arg2", "out, [OUT" + std::to_string(i) + "], STRING"},
        {"Arg3", "inout, [BUFFER], POINTER"},
        {"Arg4", "in, , null_pointer"},
        {"Arg5", "in, MsiHandle, NUMBER"},
    };
    for (const auto& key : keys) {
      text += std::string(key.first) + "=" + key.second + "\r\n";
      entries.push_back(Entry{name, key.first});
    }
    text += "\r\n";
  }
  return text;
}

using InihTable = std::map<std::string, std::map<std::string, std::string>>;

int StoreInihEntry(void* user, const char* section, const char* name, const char* value) {
  (*static_cast<InihTable*>(user))[section][name] = value;
  return 1;
}

// Columns: the load as CIniFile does it, repeated (column 4, which scripts/bench.sh reads),
// the line scan, the load followed by a lookup of every entry, the whole-table parse, and
// the load from cold caches. Repeated loads of 1 MB find the file and the buffer in the
// caches, those of 10 MB do not: the cold load is the one a process makes.
void PrintDoubleByteTable() {
  std::printf("Double-byte parse (code page 932, delimiters on trail bytes)\n");
  std::printf("%-8s %12s %12s %10s %14s %14s %14s %14s\n", "size", "bytes", "load ms", "MB/s", "line scan ms",
              "load+all ms", "whole parse ms", "cold load ms");
  const IniCodePage& page = *IniCodePage::DoubleByte(932);
  const std::size_t sizes[2] = {1u << 20, 10u << 20};
  std::vector<Entry> entries[2];
  std::string files[2];
  for (int i = 0; i < 2; ++i) files[i] = DoubleByteFile(sizes[i], entries[i]);

  std::size_t checksum = 0;
  char output[260];
  IniLazyTable lazy(page);
  IniTable table(page);
  // Each measure of both sizes, in turns.
  auto bothSizes = [&](auto work) {
    return std::vector<std::function<void()>>{[&, work] { work(0); }, [&, work] { work(1); }};
  };
  const std::vector<double> load = SecondsPerCallInTurns(bothSizes([&](int i) { LoadTable(lazy, files[i]); }));
  const std::vector<double> full = SecondsPerCallInTurns(bothSizes([&](int i) {
    LoadTable(lazy, files[i]);
    for (const Entry& entry : entries[i]) {
      lazy.GetString(entry.section.c_str(), entry.key.c_str(), "", output, sizeof output);
      checksum += static_cast<unsigned char>(output[0]);
    }
  }));
  const std::vector<double> whole = SecondsPerCallInTurns(bothSizes([&](int i) { LoadTable(table, files[i]); }));
  const std::vector<double> scan =
      SecondsPerCallInTurns(bothSizes([&](int i) { checksum += ScanLines(page, files[i]); }));
  const std::vector<double> cold = ColdSecondsPerCallInTurns(bothSizes([&](int i) { LoadTable(lazy, files[i]); }), 41);
  for (int i = 0; i < 2; ++i) {
    std::printf("%-8s %12zu %12.2f %10.1f %14.2f %14.2f %14.2f %14.2f\n", i == 0 ? "1 MB" : "10 MB", files[i].size(),
                load[i] * 1e3, files[i].size() / load[i] / 1e6, scan[i] * 1e3, full[i] * 1e3, whole[i] * 1e3,
                cold[i] * 1e3);
  }
  std::printf(
      "ratio 10 MB / 1 MB: load %.2f, load + every lookup %.2f, whole parse %.2f, line scan %.2f, "
      "cold load %.2f (linear: about 10)\n\n",
      load[1] / load[0], full[1] / full[0], whole[1] / whole[0], scan[1] / scan[0], cold[1] / cold[0]);
  if (checksum == 0) std::printf("(nothing was found)\n");
}

void PrintDescriptionTable() {
  std::printf("Description files: load + lookup of every entry, ours (CIniFile's table) vs inih + std::map\n");
  std::printf("%-9s %9s %8s %11s %11s %10s %10s %12s\n", "sections", "bytes", "entries", "ours us", "inih us",
              "ours MB/s", "inih MB/s", "inih/ours");
  for (int sections : {11, 101, 1001}) {
    std::vector<Entry> entries;
    const std::string file = DescriptionFile(sections, entries);
    char output[260];
    std::size_t checksum = 0;

    IniTable table(IniCodePage::SingleByte());
    double ours = SecondsPerCall([&] {
      LoadTable(table, file);
      for (const Entry& entry : entries) {
        table.GetString(entry.section.c_str(), entry.key.c_str(), "", output, sizeof output);
        checksum += static_cast<unsigned char>(output[0]);
      }
    });
    double inih = SecondsPerCall([&] {
      InihTable parsed;
      ini_parse_string(file.c_str(), &StoreInihEntry, &parsed);
      for (const Entry& entry : entries) {
        auto section = parsed.find(entry.section);
        const std::string* value = nullptr;
        if (section != parsed.end()) {
          auto key = section->second.find(entry.key);
          if (key != section->second.end()) value = &key->second;
        }
        std::snprintf(output, sizeof output, "%s", value ? value->c_str() : "");
        checksum += static_cast<unsigned char>(output[0]);
      }
    });
    std::printf("%-9d %9zu %8zu %11.1f %11.1f %10.1f %10.1f %12.2f\n", sections, file.size(), entries.size(),
                ours * 1e6, inih * 1e6, file.size() / ours / 1e6, file.size() / inih / 1e6, inih / ours);
    if (checksum == 0) std::printf("(no value was found)\n");
  }
}

// A lookup parses its section's block alone, whose line ends must be found without a search
// of the rest of the file for a CR LF that an LF-only file does not have.
void PrintLfSectionsTable() {
  std::printf("LF-only description files: load + a lookup in every section (the lazy table)\n");
  std::printf("%-9s %10s %10s\n", "sections", "bytes", "ms");
  const int counts[2] = {4000, 16000};
  std::string files[2];
  std::vector<std::string> sections[2];
  for (int i = 0; i < 2; ++i) {
    std::vector<Entry> entries;
    for (char c : DescriptionFile(counts[i], entries))
      if (c != '\r') files[i] += c;
    for (const Entry& entry : entries)
      if (entry.key == "Module") sections[i].push_back(entry.section);
  }
  std::size_t checksum = 0;
  char output[260];
  IniLazyTable lazy(IniCodePage::SingleByte());
  auto work = [&](int i) {
    LoadTable(lazy, files[i]);
    for (const std::string& section : sections[i]) {
      lazy.GetString(section.c_str(), "Module", "", output, sizeof output);
      checksum += static_cast<unsigned char>(output[0]);
    }
  };
  const std::vector<double> both = SecondsPerCallInTurns({[&] { work(0); }, [&] { work(1); }});
  for (int i = 0; i < 2; ++i) std::printf("%-9d %10zu %10.2f\n", counts[i], files[i].size(), both[i] * 1e3);
  std::printf("ratio %d / %d sections: %.2f (linear: about 4)\n\n", counts[1], counts[0], both[1] / both[0]);
  if (checksum == 0) std::printf("(no value was found)\n");
}

}  // namespace

int main(int argc, char** argv) {
  bool doubleByteOnly = argc > 1 && std::strcmp(argv[1], "--double-byte") == 0;
  PrintDoubleByteTable();
  if (!doubleByteOnly) {
    PrintDescriptionTable();
    PrintLfSectionsTable();
  }
  return 0;
}
