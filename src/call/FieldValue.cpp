#include "call/FieldValue.h"

#include <cstring>

#include "call/GuidText.h"
#include "call/PropertyReference.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const char* const kUpperHex = "0123456789ABCDEF";

// The whole text as a magnitude: decimal digits, or hex digits after 0x. False for anything
// else or a number beyond 2^64-1.
bool ParseMagnitude(const std::string& digits, bool hex, std::uint64_t& value) {
  if (digits.empty()) return false;
  value = 0;
  const std::uint64_t base = hex ? 16 : 10;
  for (char c : digits) {
    const int digit = hex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return false;
    if (value > (UINT64_MAX - static_cast<std::uint64_t>(digit)) / base) return false;
    value = value * base + static_cast<std::uint64_t>(digit);
  }
  return true;
}

// The counts of its unit that a 64-bit field with a unit holds.
std::string CountRange(const FieldType& type) {
  const std::uint64_t per = BytesPerUnit(type.unit);
  if (!IsSignedField(type.kind)) return "0 to " + std::to_string(UINT64_MAX / per);
  const std::int64_t signedPer = static_cast<std::int64_t>(per);
  return std::to_string(INT64_MIN / signedPer) + " to " + std::to_string(INT64_MAX / signedPer);
}

bool EncodeNumber(const FieldType& type, unsigned wordBytes, const std::string& text, unsigned char* at,
                  std::string& reason) {
  const std::size_t size = FieldSize(type, wordBytes);
  const unsigned bits = static_cast<unsigned>(size * 8);
  const std::uint64_t allBits = bits == 64 ? UINT64_MAX : (std::uint64_t(1) << bits) - 1;
  const std::string name = FieldTypeName(type);
  if (text.empty()) {
    WriteLittleEndian(at, size, 0);
    return true;
  }
  std::uint64_t magnitude = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    // Hex gives the bit pattern, for signed types too (0xFF is -1 in an i8).
    if (!ParseMagnitude(text.substr(2), true, magnitude) || magnitude > allBits) {
      reason = "'" + text + "' does not fit " + name + " (" + std::to_string(bits) + " bits)";
      return false;
    }
    WriteLittleEndian(at, size, magnitude);
    return true;
  }
  const bool negative = text[0] == '-';
  const bool sign = negative || text[0] == '+';
  if (!ParseMagnitude(text.substr(sign ? 1 : 0), false, magnitude)) {
    reason = "'" + text + "' is not a number (decimal with optional sign, or 0x hex)";
    return false;
  }
  const std::uint64_t signedMax = allBits >> 1;  // 2^(bits-1) - 1
  bool fits;
  std::string range;
  if (type.kind == FieldKind::kPtr) {
    // A word takes either reading: handles are written signed (-2147483646) or not.
    fits = negative ? magnitude <= signedMax + 1 : magnitude <= allBits;
    range = "-" + std::to_string(signedMax + 1) + " to " + std::to_string(allBits);
  } else if (IsSignedField(type.kind)) {
    fits = negative ? magnitude <= signedMax + 1 : magnitude <= signedMax;
    range = "-" + std::to_string(signedMax + 1) + " to " + std::to_string(signedMax);
  } else {
    fits = !sign ? magnitude <= allBits : (!negative && magnitude <= allBits);
    range = "0 to " + std::to_string(allBits);
  }
  if (!fits) {
    reason =
        "'" + text + "' does not fit " + name + " (" + (type.unit == ByteUnit::kBytes ? range : CountRange(type)) + ")";
    return false;
  }
  WriteLittleEndian(at, size, negative ? (0 - magnitude) & allBits : magnitude);
  return true;
}

// A count of units goes into the field as bytes, where it must fit too.
bool ScaleToBytes(const FieldType& type, const std::string& text, unsigned char* at, std::string& reason) {
  const std::uint64_t count = ReadLittleEndian(at, 8);
  bool fits;
  if (IsSignedField(type.kind)) {
    std::int64_t bytes = 0;
    fits = SignedBytesOfUnits(static_cast<std::int64_t>(count), type.unit, bytes);
    if (fits) WriteLittleEndian(at, 8, static_cast<std::uint64_t>(bytes));
  } else {
    std::uint64_t bytes = 0;
    fits = UnsignedBytesOfUnits(count, type.unit, bytes);
    if (fits) WriteLittleEndian(at, 8, bytes);
  }
  if (!fits) reason = "'" + text + "' does not fit " + FieldTypeName(type) + " (" + CountRange(type) + ")";
  return fits;
}

}  // namespace

bool IsPropertyField(const LayoutField& field) { return field.hasValue && IsPropertyReference(field.value.c_str()); }

std::string FieldPropertyName(const LayoutField& field) {
  return IsPropertyField(field) ? PropertyReferenceName(field.value.c_str()) : std::string();
}

bool LiteralInside(const std::string& value, std::string& text) {
  if (value.size() < 2) return false;
  text = value.substr(1, value.size() - 2);
  return true;
}

std::uint64_t ReadLittleEndian(const unsigned char* at, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = size; i-- > 0;) value = value << 8 | at[i];
  return value;
}

void WriteLittleEndian(unsigned char* at, std::size_t size, std::uint64_t value) {
  for (std::size_t i = 0; i < size; ++i, value >>= 8) at[i] = static_cast<unsigned char>(value & 0xFF);
}

bool EncodeFieldText(const FieldType& type, unsigned wordBytes, const std::string& text, unsigned char* at,
                     std::string& reason) {
  const std::string name = FieldTypeName(type);
  switch (type.kind) {
    case FieldKind::kGuid: {
      unsigned char bytes[kGuidBytes];
      if (!ParseRegistryGuid(text.c_str(), bytes)) {
        reason = "'" + text + "' is not a GUID in registry form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
        return false;
      }
      std::memcpy(at, bytes, kGuidBytes);
      return true;
    }
    case FieldKind::kBytes: {
      if (text.size() % 2 != 0 || text.size() / 2 > type.count) {
        reason = "'" + text + "' is not an even number of hex digits, at most " + std::to_string(type.count * 2) +
                 ", for " + name;
        return false;
      }
      std::memset(at, 0, type.count);
      for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
          reason = "'" + text + "' is not hex digits, for " + name;
          return false;
        }
        at[i / 2] = static_cast<unsigned char>(high << 4 | low);
      }
      return true;
    }
    case FieldKind::kChar:
      if (text.size() > type.count - 1) {
        reason = "a text of " + std::to_string(text.size()) + " characters does not fit " + name + " (at most " +
                 std::to_string(type.count - 1) + " and the terminator)";
        return false;
      }
      std::memset(at, 0, type.count);
      std::memcpy(at, text.data(), text.size());
      return true;
    case FieldKind::kWchar:
    case FieldKind::kStr:
    case FieldKind::kWstr:
      reason = name + " is filled by the caller";
      return false;
    default:
      if (!EncodeNumber(type, wordBytes, text, at, reason)) return false;
      return type.unit == ByteUnit::kBytes || ScaleToBytes(type, text, at, reason);
  }
}

std::string DecodeFieldText(const FieldType& type, unsigned wordBytes, const unsigned char* at) {
  switch (type.kind) {
    case FieldKind::kGuid: {
      unsigned char bytes[kGuidBytes];
      std::memcpy(bytes, at, kGuidBytes);
      char text[kGuidTextLength + 1];
      FormatRegistryGuid(bytes, text);
      return text;
    }
    case FieldKind::kBytes: {
      std::string text;
      for (std::size_t i = 0; i < type.count; ++i) {
        text += kUpperHex[at[i] >> 4];
        text += kUpperHex[at[i] & 0x0F];
      }
      return text;
    }
    case FieldKind::kChar: {
      std::size_t length = 0;
      while (length < type.count - 1 && at[length] != 0) ++length;
      return std::string(reinterpret_cast<const char*>(at), length);
    }
    case FieldKind::kWchar:
    case FieldKind::kStr:
    case FieldKind::kWstr:
      return std::string();
    default: {
      const std::size_t size = FieldSize(type, wordBytes);
      const std::uint64_t value = ReadLittleEndian(at, size);
      if (!IsSignedField(type.kind)) return std::to_string(UnsignedUnitsOfBytes(value, type.unit));
      // Sign-extend from the field's width.
      const unsigned shift = static_cast<unsigned>(64 - size * 8);
      return std::to_string(SignedUnitsOfBytes(static_cast<std::int64_t>(value << shift) >> shift, type.unit));
    }
  }
}
