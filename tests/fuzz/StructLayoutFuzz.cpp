// Layout sections and field values against an oracle of their own: a table of sizes and
// alignments written from the C rules, offsets from a loop of its own, numbers read by
// strtoll/strtoull, at both word widths. The input is a layout section's entries, one a line:
// "KEY=VALUE" as written, or a line without '=' as the entry of the next field number
// (Field0, Field1, ...), so that long lists of fields are short inputs.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "call/FieldValue.h"
#include "call/StructLayout.h"
#include "fuzz/FuzzCheck.h"

namespace {

// Entries read as the description's reader gives them: keys in any letter case (the first
// of a key counts), values of at most 259 characters.
class TextEntries : public LayoutEntries {
 public:
  explicit TextEntries(const std::string& text) {
    std::size_t next = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t equals = line.find('=');
      if (equals == std::string::npos) {
        if (!line.empty()) Add("Field" + std::to_string(next++), line);
      } else {
        Add(line.substr(0, equals), line.substr(equals + 1));
      }
      start = end + 1;
    }
  }
  std::string Read(const std::string& key) const override {
    const auto found = entries_.find(Folded(key));
    return found == entries_.end() ? std::string() : found->second;
  }

 private:
  static std::string Folded(std::string key) {
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
  }
  void Add(const std::string& key, const std::string& value) { entries_.emplace(Folded(key), value.substr(0, 259)); }
  std::map<std::string, std::string> entries_;
};

// The oracle's own knowledge of the field types.
enum class Class { kSigned, kUnsigned, kWord, kSize, kGuid, kChar, kWchar, kBytes, kPointer };

struct Kind {
  const char* name;
  Class cls;
  std::size_t size32, size64;  // bytes at 32 and 64 bits
  std::size_t align32, align64;
};

// The C rules: an integer of N bytes aligns to N; a pointer is a word; a GUID is a structure
// of a 32-bit, two 16-bit and eight 8-bit members, so 16 bytes aligned to 4.
const Kind kKinds[] = {
    {"i8", Class::kSigned, 1, 1, 1, 1},    {"u8", Class::kUnsigned, 1, 1, 1, 1},  {"i16", Class::kSigned, 2, 2, 2, 2},
    {"u16", Class::kUnsigned, 2, 2, 2, 2}, {"i32", Class::kSigned, 4, 4, 4, 4},   {"u32", Class::kUnsigned, 4, 4, 4, 4},
    {"i64", Class::kSigned, 8, 8, 8, 8},   {"u64", Class::kUnsigned, 8, 8, 8, 8}, {"ptr", Class::kWord, 4, 8, 4, 8},
    {"size32", Class::kSize, 4, 4, 4, 4},  {"guid", Class::kGuid, 16, 16, 4, 4},  {"str", Class::kPointer, 4, 8, 4, 8},
    {"wstr", Class::kPointer, 4, 8, 4, 8},
};

struct OracleField {
  Class cls = Class::kUnsigned;
  std::size_t size = 0;
  std::size_t alignment = 1;
  std::size_t units = 0;                 // N of an array
  unsigned long long bytesPerCount = 1;  // "u64:MiB": the value counts 2^20 bytes
  bool hasValue = false;
  std::string value;
};

std::string Blankless(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
  while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
  return text.substr(first, last - first);
}

bool Decimal(unsigned char c) { return c >= '0' && c <= '9'; }
bool Hex(unsigned char c) { return Decimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool AllOf(const std::string& text, bool (*test)(unsigned char)) {
  for (unsigned char c : text)
    if (!test(c)) return false;
  return true;
}

// The type word at the width; false when it names no type.
bool OracleType(const std::string& word, unsigned wordBytes, OracleField& field) {
  const std::size_t colon = word.find(':');
  if (colon != std::string::npos) {
    // Only the 64-bit integers take a unit, a power of 1024 named as the IEC names it.
    const std::string base = word.substr(0, colon), unit = word.substr(colon + 1);
    if (base != "i64" && base != "u64") return false;
    if (unit == "KiB")
      field.bytesPerCount = 1024ULL;
    else if (unit == "MiB")
      field.bytesPerCount = 1024ULL * 1024;
    else if (unit == "GiB")
      field.bytesPerCount = 1024ULL * 1024 * 1024;
    else
      return false;
    field.cls = base == "i64" ? Class::kSigned : Class::kUnsigned;
    field.size = field.alignment = 8;
    return true;
  }
  for (const Kind& kind : kKinds) {
    if (word != kind.name) continue;
    field.cls = kind.cls;
    field.size = wordBytes == 4 ? kind.size32 : kind.size64;
    field.alignment = wordBytes == 4 ? kind.align32 : kind.align64;
    return true;
  }
  const struct {
    const char* name;
    Class cls;
    std::size_t unit;
  } arrays[] = {{"char[", Class::kChar, 1}, {"wchar[", Class::kWchar, 2}, {"bytes[", Class::kBytes, 1}};
  for (const auto& array : arrays) {
    const std::size_t prefix = std::strlen(array.name);
    if (word.compare(0, prefix, array.name) != 0 || word.size() < prefix + 2 || word.back() != ']') continue;
    const std::string digits = word.substr(prefix, word.size() - prefix - 1);
    if (digits.empty() || !AllOf(digits, Decimal)) return false;
    errno = 0;
    const unsigned long long units = std::strtoull(digits.c_str(), nullptr, 10);
    if (errno == ERANGE || units < 1 || units > 65536) return false;
    field.cls = array.cls;
    field.units = units;
    field.size = units * array.unit;
    field.alignment = array.unit;
    return true;
  }
  return false;
}

struct OracleLayout {
  bool ok = false;
  bool typeError = false;
  std::string errorKey;
  std::size_t pack = 8;
  std::vector<OracleField> fields;
  std::vector<std::size_t> offsets;
  std::size_t size = 0;
  std::size_t alignment = 1;
};

OracleLayout ExpectedLayout(const LayoutEntries& entries, unsigned wordBytes) {
  OracleLayout expected;
  const std::string pack = Blankless(entries.Read("Pack"));
  if (!pack.empty()) {
    if (pack.size() != 1 || std::strchr("1248", pack[0]) == nullptr) {
      expected.errorKey = "Pack";
      return expected;
    }
    expected.pack = static_cast<std::size_t>(pack[0] - '0');
  }
  for (std::size_t n = 0;; ++n) {
    const std::string key = "Field" + std::to_string(n);
    const std::string entry = entries.Read(key);
    if (Blankless(entry).empty()) break;
    if (n == 256) {
      expected.errorKey = key;
      return expected;
    }
    OracleField field;
    const std::size_t comma = entry.find(',');
    if (comma != std::string::npos) {
      field.hasValue = true;
      field.value = Blankless(entry.substr(comma + 1));
    }
    if (!OracleType(Blankless(entry.substr(0, comma)), wordBytes, field)) {
      expected.errorKey = key;
      expected.typeError = true;
      return expected;
    }
    if (field.cls == Class::kSize && field.hasValue) {
      expected.errorKey = key;
      return expected;
    }
    expected.fields.push_back(field);
  }
  if (expected.fields.empty()) {
    expected.errorKey = "Field0";
    return expected;
  }
  std::size_t offset = 0;
  for (const OracleField& field : expected.fields) {
    const std::size_t alignment = field.alignment < expected.pack ? field.alignment : expected.pack;
    while (offset % alignment != 0) ++offset;
    expected.offsets.push_back(offset);
    offset += field.size;
    if (alignment > expected.alignment) expected.alignment = alignment;
  }
  while (offset % expected.alignment != 0) ++offset;
  expected.size = offset;
  if (expected.size > 65536) return expected;  // the structure as a whole: no key
  expected.ok = true;
  return expected;
}

int HexValue(char c) {
  const char digits[] = "0123456789abcdef";
  const char* at = std::strchr(digits, std::tolower(static_cast<unsigned char>(c)));
  return c && at ? static_cast<int>(at - digits) : -1;
}

// The bytes a value gives its field, little-endian; false when it is no value for it.
bool ExpectedBytes(const OracleField& field, const std::string& text, std::vector<unsigned char>& bytes) {
  bytes.assign(field.size, 0);
  switch (field.cls) {
    case Class::kGuid: {
      if (text.size() != 38 || text[0] != '{' || text[37] != '}') return false;
      std::string hex;
      for (std::size_t i = 1; i < 37; ++i) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
          if (text[i] != '-') return false;
        } else if (HexValue(text[i]) < 0) {
          return false;
        } else {
          hex += text[i];
        }
      }
      // Data1, Data2, Data3 little-endian; Data4 as written.
      const unsigned long data1 = std::strtoul(hex.substr(0, 8).c_str(), nullptr, 16);
      const unsigned long data2 = std::strtoul(hex.substr(8, 4).c_str(), nullptr, 16);
      const unsigned long data3 = std::strtoul(hex.substr(12, 4).c_str(), nullptr, 16);
      for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(data1 >> (8 * i));
      for (int i = 0; i < 2; ++i) bytes[4 + i] = static_cast<unsigned char>(data2 >> (8 * i));
      for (int i = 0; i < 2; ++i) bytes[6 + i] = static_cast<unsigned char>(data3 >> (8 * i));
      for (int i = 0; i < 8; ++i)
        bytes[8 + i] = static_cast<unsigned char>(std::strtoul(hex.substr(16 + 2 * i, 2).c_str(), nullptr, 16));
      return true;
    }
    case Class::kBytes:
      if (text.size() % 2 != 0 || text.size() / 2 > field.units) return false;
      for (std::size_t i = 0; i < text.size(); i += 2) {
        if (HexValue(text[i]) < 0 || HexValue(text[i + 1]) < 0) return false;
        bytes[i / 2] = static_cast<unsigned char>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16));
      }
      return true;
    case Class::kChar:
      if (text.size() + 1 > field.units) return false;
      std::memcpy(bytes.data(), text.data(), text.size());
      return true;
    default:
      break;
  }
  // Numbers.
  const unsigned bits = static_cast<unsigned>(field.size * 8);
  const unsigned long long unsignedMax = bits == 64 ? ~0ULL : (1ULL << bits) - 1;
  unsigned long long pattern = 0;
  if (text.empty()) {
    pattern = 0;
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    const std::string digits = text.substr(2);
    if (!AllOf(digits, Hex)) return false;
    errno = 0;
    pattern = std::strtoull(digits.c_str(), nullptr, 16);
    if (errno == ERANGE || pattern > unsignedMax) return false;
  } else {
    const bool negative = text[0] == '-';
    const std::string digits = text.substr(text[0] == '-' || text[0] == '+' ? 1 : 0);
    if (digits.empty() || !AllOf(digits, Decimal)) return false;
    if (negative) {
      if (field.cls == Class::kUnsigned || field.cls == Class::kSize) return false;
      errno = 0;
      const long long value = std::strtoll(text.c_str(), nullptr, 10);
      const long long signedMin = bits == 64 ? INT64_MIN : -(1LL << (bits - 1));
      if (errno == ERANGE || value < signedMin) return false;
      pattern = static_cast<unsigned long long>(value) & unsignedMax;
    } else {
      errno = 0;
      const unsigned long long value = std::strtoull(digits.c_str(), nullptr, 10);
      const unsigned long long limit = field.cls == Class::kSigned ? unsignedMax >> 1 : unsignedMax;
      if (errno == ERANGE || value > limit) return false;
      pattern = value;
    }
  }
  if (field.bytesPerCount != 1) {
    // The count's bytes must fit the field too.
    const unsigned long long per = field.bytesPerCount;
    if (field.cls == Class::kSigned) {
      const long long count = static_cast<long long>(pattern);
      if (count > INT64_MAX / static_cast<long long>(per) || count < INT64_MIN / static_cast<long long>(per))
        return false;
      pattern = static_cast<unsigned long long>(count * static_cast<long long>(per));
    } else {
      if (pattern > ~0ULL / per) return false;
      pattern *= per;
    }
  }
  for (std::size_t i = 0; i < field.size; ++i) bytes[i] = static_cast<unsigned char>(pattern >> (8 * i));
  return true;
}

// What the bytes read back as: decimal (signed for i types and ptr), upper-case GUID and hex,
// a char field's text up to its terminator.
std::string ExpectedText(const OracleField& field, const std::vector<unsigned char>& bytes) {
  char text[64];
  switch (field.cls) {
    case Class::kGuid:
      std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                    bytes[3], bytes[2], bytes[1], bytes[0], bytes[5], bytes[4], bytes[7], bytes[6], bytes[8], bytes[9],
                    bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
      return text;
    case Class::kBytes: {
      std::string hex;
      for (unsigned char b : bytes) {
        std::snprintf(text, sizeof text, "%02X", b);
        hex += text;
      }
      return hex;
    }
    case Class::kChar: {
      std::size_t length = 0;
      while (length + 1 < field.units && bytes[length] != 0) ++length;
      return std::string(reinterpret_cast<const char*>(bytes.data()), length);
    }
    default: {
      unsigned long long value = 0;
      for (std::size_t i = field.size; i-- > 0;) value = value << 8 | bytes[i];
      const unsigned bits = static_cast<unsigned>(field.size * 8);
      if (field.cls == Class::kSigned || field.cls == Class::kWord) {
        const bool high = (value >> (bits - 1)) & 1;
        long long signedValue = high && bits < 64
                                    ? static_cast<long long>(value) - static_cast<long long>(1ULL << (bits - 1)) * 2
                                    : static_cast<long long>(value);
        // Whole units, rounded toward minus infinity.
        const long long per = static_cast<long long>(field.bytesPerCount);
        const long long remainder = signedValue % per;
        signedValue = signedValue / per - (remainder < 0 ? 1 : 0);
        std::snprintf(text, sizeof text, "%lld", signedValue);
      } else {
        std::snprintf(text, sizeof text, "%llu", value / field.bytesPerCount);
      }
      return text;
    }
  }
}

bool Encodable(Class cls) { return cls != Class::kWchar && cls != Class::kPointer && cls != Class::kSize; }

// The product's encoding into a block of exactly the field's size, so that a byte written
// past it is a sanitizer report.
bool Encode(const LayoutField& field, unsigned wordBytes, const std::string& text, std::vector<unsigned char>& out) {
  std::unique_ptr<unsigned char[]> block(new unsigned char[field.size]);
  std::memset(block.get(), 0xCC, field.size);
  std::string reason;
  const bool ok = EncodeFieldText(field.type, wordBytes, text, block.get(), reason);
  FUZZ_CHECK(ok || !reason.empty());
  out.assign(block.get(), block.get() + field.size);
  return ok;
}

void CheckWidth(const TextEntries& entries, unsigned wordBytes) {
  StructLayout layout;
  LayoutError error;
  const bool read = ReadLayout("L", entries, wordBytes, layout, error);
  const OracleLayout expected = ExpectedLayout(entries, wordBytes);
  FUZZ_CHECK(read == expected.ok);
  if (!read) {
    FUZZ_CHECK(error.section == "L");
    FUZZ_CHECK(error.key == expected.errorKey);
    FUZZ_CHECK((error.kind == LayoutError::Kind::kType) == expected.typeError);
    FUZZ_CHECK(!error.reason.empty());
    return;
  }
  FUZZ_CHECK(layout.wordBytes == wordBytes);
  FUZZ_CHECK(layout.pack == expected.pack);
  FUZZ_CHECK(layout.size == expected.size);
  FUZZ_CHECK(layout.alignment == expected.alignment);
  FUZZ_CHECK(layout.fields.size() == expected.fields.size());
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const LayoutField& field = layout.fields[i];
    const OracleField& oracle = expected.fields[i];
    FUZZ_CHECK(field.key == "Field" + std::to_string(i));
    FUZZ_CHECK(field.offset == expected.offsets[i]);
    FUZZ_CHECK(field.size == oracle.size);
    FUZZ_CHECK(FieldSize(field.type, wordBytes) == oracle.size);
    FUZZ_CHECK(field.hasValue == oracle.hasValue);
    FUZZ_CHECK(field.value == oracle.value);
    if (!Encodable(oracle.cls)) continue;
    // What a function leaves in the field, whatever it is (here the entry's own bytes), is
    // written back as the oracle reads it: a unit's whole counts rounded down among others.
    std::vector<unsigned char> left(field.size, 0);
    for (std::size_t b = 0; b < left.size() && b < field.entry.size(); ++b)
      left[b] = static_cast<unsigned char>(field.entry[field.entry.size() - 1 - b]);
    FUZZ_CHECK(DecodeFieldText(field.type, wordBytes, left.data()) == ExpectedText(oracle, left));
    // Values: a property's text reaches the same encoding, so every field's value is tried,
    // references too.
    if (!field.hasValue) continue;
    std::vector<unsigned char> bytes, wanted;
    const bool encoded = Encode(field, wordBytes, field.value, bytes);
    FUZZ_CHECK(encoded == ExpectedBytes(oracle, field.value, wanted));
    if (!encoded) continue;
    FUZZ_CHECK(bytes == wanted);
    const std::string decoded = DecodeFieldText(field.type, wordBytes, bytes.data());
    FUZZ_CHECK(decoded == ExpectedText(oracle, bytes));
    // What is written back reads in again as the same bytes.
    std::vector<unsigned char> again;
    FUZZ_CHECK(Encode(field, wordBytes, decoded, again));
    FUZZ_CHECK(again == bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(std::strlen(text.c_str()));  // entries end at a zero byte
  const TextEntries entries(text);
  CheckWidth(entries, 4);
  CheckWidth(entries, 8);
  return 0;
}
