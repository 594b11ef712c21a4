#include "LayoutGenerator.h"

#include <algorithm>

namespace {

// A well-formed field: its type word, bytes and alignment at this program's width, and the
// values that fit it.
struct GoodKind {
  const char* type;
  std::size_t size;
  std::size_t alignment;
  std::vector<std::string> values;
};

const std::vector<GoodKind>& GoodKinds() {
  static const std::size_t word = sizeof(void*);
  static const std::vector<GoodKind> kinds = {
      {"i8", 1, 1, {"-128", "127", "0", "0xFF", "-1", "+5", ""}},
      {"u8", 1, 1, {"255", "0", "0x7F", "0xff"}},
      {"i16", 2, 2, {"-32768", "32767", "0xFFFF"}},
      {"u16", 2, 2, {"65535", "0", "0x1"}},
      {"i32", 4, 4, {"-2147483648", "2147483647", "0xFFFFFFFF"}},
      {"u32", 4, 4, {"4294967295", "0", "0X10"}},
      {"i64", 8, 8, {"-9223372036854775808", "9223372036854775807", "0xFFFFFFFFFFFFFFFF"}},
      {"u64", 8, 8, {"18446744073709551615", "0xFFFFFFFFFFFFFFFF", "1"}},
      {"ptr", word, word, {"-2147483648", "4294967295", "0", "-2147483646", "0x80000002"}},
      {"size32", 4, 4, {}},
      {"guid",
       16,
       4,
       {"{01234567-89AB-CDEF-0123-456789ABCDEF}", "{00000000-0000-0000-0000-000000000000}",
        "{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}"}},
      {"str", word, word, {"\"text\"", "''", "\"a, b\""}},
      {"wstr", word, word, {"\"wide\"", "\"\""}},
  };
  return kinds;
}

// Property names of the kept properties: FUZZK and the type word without its N.
std::string KeptName(const std::string& type) { return "FUZZK" + type.substr(0, type.find('[')); }

std::size_t Aligned(std::size_t offset, std::size_t alignment) {
  return (offset + alignment - 1) / alignment * alignment;
}

const std::vector<std::string> kPacks = {"1", "2", "4", "8", "0", "3", "16", "8 ", " 4", "x", "-1", "", "08", "2,"};
const std::vector<std::string> kScalarTypes = {"i8",  "u8",  "i16",    "u16",  "i32", "u32", "i64",
                                               "u64", "ptr", "size32", "guid", "str", "wstr"};
const std::vector<std::string> kArrayTypes = {"char", "wchar", "bytes"};
const std::vector<std::string> kCounts = {"1",    "2", "16", "255", "65535", "65536",      "65537",
                                          "0",    "",  "-1", "08",  "1 ",    "4294967297", "99999999999999999999",
                                          "0x10", "32"};
const std::vector<std::string> kOddTypes = {"f64",       "U32",     "I8",       "char[", "char[]",
                                            "wchar[2]]", "bytes[3", "char[1]x", "int",   "",
                                            "str ing",   "guid[2]", "ptr[4]",   "[4]",   "size64"};
const std::vector<std::string> kNumbers = {"0",
                                           "-1",
                                           "127",
                                           "128",
                                           "-128",
                                           "-129",
                                           "255",
                                           "256",
                                           "32767",
                                           "-32769",
                                           "65535",
                                           "65536",
                                           "2147483647",
                                           "2147483648",
                                           "-2147483649",
                                           "4294967295",
                                           "4294967296",
                                           "9223372036854775807",
                                           "9223372036854775808",
                                           "-9223372036854775808",
                                           "-9223372036854775809",
                                           "18446744073709551615",
                                           "18446744073709551616",
                                           "0xFF",
                                           "0x100",
                                           "0xFFFF",
                                           "0x10000",
                                           "0xFFFFFFFF",
                                           "0x100000000",
                                           "0xFFFFFFFFFFFFFFFF",
                                           "0x1FFFFFFFFFFFFFFFF",
                                           "0x",
                                           "0xG",
                                           "+1",
                                           "-0",
                                           "+-1",
                                           "1.5",
                                           "12abc",
                                           "",
                                           "- 1",
                                           "1e3"};
const std::vector<std::string> kTexts = {"\"abc\"",  "'x'",          "\"\"",        "x",   "\"unterminated",
                                         "\"a, b\"", "\"\xE9\xE8\"", "\"[FUZZA]\"", "''''"};
const std::vector<std::string> kGuids = {
    "{01234567-89AB-CDEF-0123-456789ABCDEF}", "{01234567-89AB-CDEF-0123-456789ABCDE}",
    "01234567-89AB-CDEF-0123-456789ABCDEF",   "{0123456789ABCDEF0123456789ABCDEF}",
    "{G1234567-89AB-CDEF-0123-456789ABCDEF}", "\"{01234567-89AB-CDEF-0123-456789ABCDEF}\""};
const std::vector<std::string> kHex = {"00", "0A0B", "0", "ABC", "zz", "0x00", "FFFFFFFFFFFFFFFFFF", "", "0a0b0c0d"};
// Broken layouts read and write the set properties FUZZN, FUZZT, FUZZG and FUZZH, never the
// kept ones: a write-back of another type would leave a kept property that no longer fits.
const std::vector<std::string> kReferences = {"[FUZZN]",      "[FUZZT]", "[FUZZG]",   "[FUZZH]",
                                              "[FUZZU]",      "[FUZZA]", "[FUZZR]",   "[]",
                                              "[ ]",          "[FUZZA",  "[[FUZZA]]", "[CustomActionData]",
                                              "[ProductCode]"};

std::string RandomType(Dice& dice) {
  switch (dice.Below(10)) {
    case 0:
      return dice.Pick(kOddTypes);
    case 1:
    case 2:
    case 3:
      return dice.Pick(kArrayTypes) + "[" + dice.Pick(kCounts) + "]";
    default:
      return dice.Pick(kScalarTypes);
  }
}

// N of an array type word, when it is a small number; 0 otherwise.
std::size_t SmallCount(const std::string& type) {
  const std::size_t open = type.find('[');
  if (open == std::string::npos) return 0;
  std::size_t units = 0;
  for (std::size_t at = open + 1; at < type.size() && type[at] >= '0' && type[at] <= '9' && units <= 200; ++at)
    units = units * 10 + static_cast<std::size_t>(type[at] - '0');
  return units <= 100 ? units : 0;
}

// A value just fitting an array of N units, or one unit too long for it (an entry holds
// 259 characters, so only for small N).
std::string EdgeValue(Dice& dice, const std::string& type, std::size_t units) {
  const std::size_t over = dice.OneIn(2) ? 1 : 0;
  if (type.rfind("bytes", 0) == 0) return std::string(2 * (units + over), dice.OneIn(2) ? 'F' : '0');
  return "\"" + std::string(units - 1 + over, 'e') + "\"";
}

std::string RandomValue(Dice& dice, const std::string& type) {
  if (const std::size_t units = SmallCount(type); units > 0 && dice.OneIn(3)) return EdgeValue(dice, type, units);
  switch (dice.Below(8)) {
    case 0:
      return dice.Pick(kReferences);
    case 1:
      return dice.Pick(kTexts);
    case 2:
      return dice.Pick(kGuids);
    case 3:
      return dice.Pick(kHex);
    case 4:
      return "\"" + std::string(1 + dice.Below(40), 'y') + "\"";
    default:
      // Mostly what the type takes, so that the range checks themselves are reached.
      if (type.rfind("char", 0) == 0 || type.rfind("wchar", 0) == 0 || type == "str" || type == "wstr")
        return dice.Pick(kTexts);
      if (type == "guid") return dice.Pick(kGuids);
      if (type.rfind("bytes", 0) == 0) return dice.Pick(kHex);
      return dice.Pick(kNumbers);
  }
}

std::string Field(std::size_t n, const std::string& entry) {
  return "Field" + std::to_string(n) + "=" + entry + "\r\n";
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& KeptLayoutProperties() {
  static const std::vector<std::pair<std::string, std::string>> kept = {
      {"FUZZKi8", "-5"},
      {"FUZZKu8", "200"},
      {"FUZZKi16", "-300"},
      {"FUZZKu16", "60000"},
      {"FUZZKi32", "-70000"},
      {"FUZZKu32", "4000000000"},
      {"FUZZKi64", "-5000000000"},
      {"FUZZKu64", "10000000000000000000"},
      {"FUZZKptr", "-2"},
      {"FUZZKguid", "{11111111-2222-3333-4444-555555555555}"},
      {"FUZZKbytes", "0102FEFF"},
      {"FUZZKchar", "kept text"},
      {"FUZZKwchar", "kept wide"},
      {"FUZZKstr", "pointed"},
      {"FUZZKwstr", "pointed wide"},
      {"FUZZN", "7"},
      {"FUZZT", "a text"},
      {"FUZZG", "{11111111-2222-3333-4444-555555555555}"},
      {"FUZZH", "0A0B"},
  };
  return kept;
}

WellFormedLayout MakeWellFormedLayout(Dice& dice, const std::string& name) {
  WellFormedLayout layout;
  static const std::vector<std::string> kDirectionWords = {"in", "out", "inout"};
  layout.direction = dice.Pick(kDirectionWords);
  std::string text = "[" + name + "]\r\n";
  std::size_t pack = 8;
  if (dice.OneIn(2)) {
    pack = std::size_t(1) << dice.Below(4);
    text += "Pack=" + std::to_string(pack) + "\r\n";
  }
  std::size_t offset = 0, largest = 1;
  const auto place = [&](std::size_t size, std::size_t alignment) {
    alignment = std::min(alignment, pack);
    offset = Aligned(offset, alignment) + size;
    largest = std::max(largest, alignment);
  };
  if (dice.OneIn(30)) {
    // As large as a structure may be.
    text += Field(0, "bytes[65536]");
    place(65536, 1);
  } else {
    const std::size_t fields = 1 + dice.Below(8);
    for (std::size_t n = 0; n < fields; ++n) {
      const bool reference = dice.OneIn(4);
      if (dice.OneIn(4)) {
        // An array: N from 1 (the terminator only) up; a reference reads a kept property.
        static const std::vector<std::string> kArrays = {"char", "wchar", "bytes"};
        const std::string array = dice.Pick(kArrays);
        const std::size_t units = reference ? 32 : 1 + dice.Below(40);
        const std::size_t unit = array == "wchar" ? 2 : 1;
        std::string entry = array + "[" + std::to_string(units) + "]";
        if (reference) {
          entry += ", [" + KeptName(array) + "]";
        } else if (array == "bytes") {
          if (!dice.OneIn(3)) entry += ", " + std::string(2 * (1 + dice.Below(static_cast<std::uint32_t>(units))), 'A');
        } else if (!dice.OneIn(3)) {
          entry += ", \"" + std::string(dice.Below(static_cast<std::uint32_t>(units)), 'k') + "\"";
        }
        text += Field(n, entry);
        place(units * unit, unit);
        continue;
      }
      const GoodKind& kind = dice.Pick(GoodKinds());
      std::string entry = kind.type;
      if (kind.values.empty()) {
        // size32: no value.
      } else if (reference) {
        entry += ", [" + KeptName(kind.type) + "]";
      } else if (!dice.OneIn(3)) {
        entry += ", " + dice.Pick(kind.values);
      }
      text += Field(n, entry);
      place(kind.size, kind.alignment);
    }
  }
  layout.size = Aligned(offset, largest);
  layout.section = text;
  return layout;
}

const std::vector<std::string>& GeneratedLayoutNames() {
  static const std::vector<std::string> names = {"L0", "L1", "Point"};
  return names;
}

std::string RandomLayoutName(Dice& dice) {
  static const std::vector<std::string> kOthers = {"Missing",       "DLL1", "dll2",    "DLL", "DLL1x", "ProductCode",
                                                   "FileComponent", "",     "[FUZZA]", "l0",  " L1 ",  "L0, 4"};
  return dice.OneIn(4) ? dice.Pick(kOthers) : dice.Pick(GeneratedLayoutNames());
}

std::string RandomLayoutSection(Dice& dice, const std::string& name) {
  if (dice.OneIn(2)) {
    // A good layout with at most one entry broken or put in, so that the faults of one field
    // are met in layouts whose other fields pass.
    std::string text = MakeWellFormedLayout(dice, name).section;
    if (dice.OneIn(4)) return text;
    const std::size_t last = text.rfind("Field");
    const std::size_t n = static_cast<std::size_t>(std::stoul(text.substr(last + 5)));
    std::string entry;
    if (dice.OneIn(2)) {
      // An array whose value fits it exactly or is one unit too long: as the last field, a
      // byte written past it lands on the page behind the structure.
      const std::string type = dice.Pick(kArrayTypes) + "[" + std::to_string(1 + dice.Below(40)) + "]";
      entry = type + ", " + EdgeValue(dice, type, SmallCount(type));
    } else {
      const std::string type = RandomType(dice);
      entry = dice.OneIn(4) ? type : type + ", " + RandomValue(dice, type);
    }
    switch (dice.Below(4)) {
      case 0:
        text += Field(n + 1, entry);
        break;
      case 1:
        text += "Pack=" + dice.Pick(kPacks) + "\r\n";
        break;
      default:
        text = text.substr(0, last) + Field(n, entry);
        break;
    }
    return text;
  }
  std::string text = "[" + name + "]\r\n";
  if (dice.OneIn(3)) text += "Pack=" + dice.Pick(kPacks) + "\r\n";
  std::size_t fields;
  switch (dice.Below(40)) {
    case 0:
      fields = 256;
      break;
    case 1:
      fields = 257;
      break;
    case 2:
      fields = 0;
      break;
    default:
      fields = 1 + dice.Below(10);
  }
  // Over-size structures: one array past the limit, or many that add up past it.
  if (dice.OneIn(20)) {
    static const std::vector<std::string> kLarge = {"bytes[65536]", "wchar[32768]", "wchar[32769]", "char[65536]"};
    text += Field(0, dice.Pick(kLarge));
    text += Field(1, dice.OneIn(2) ? "u8" : "ptr");
    if (dice.OneIn(2)) text += Field(2, "wchar[65536]");
    return text;
  }
  for (std::size_t n = 0; n < fields; ++n) {
    const std::string type = fields > 200 ? "u8" : RandomType(dice);
    std::string entry = type;
    if (fields <= 200 && !dice.OneIn(3)) entry += ", " + RandomValue(dice, type);
    if (dice.OneIn(30)) entry += ", extra";
    // Now and then a number is skipped, said twice, or the key is written otherwise.
    std::size_t number = dice.OneIn(25) ? n + 1 : n;
    if (dice.OneIn(40)) {
      text += "field" + std::to_string(number) + "=" + entry + "\r\n";
    } else {
      text += Field(number, entry);
    }
  }
  if (dice.OneIn(20)) text += "Field" + std::to_string(fields) + "=\r\n";
  return text;
}
