/*
 * Compares export names without their calling-convention decoration, to find near misses of a
 * wanted name. One helper locates the trailing "@digits"; the byte count and the bare name both
 * build on it.
 */
#include "image/ExportNames.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// The position of the '@' of a trailing "@digits", or npos.
std::size_t DecorationAt(const std::string& name) {
  const std::size_t at = name.rfind('@');
  // An '@' at position 0 is a prefix, so "@8" counts as undecorated, as does "Func@", which lacks
  // digits.
  if (at == std::string::npos || at == 0 || at + 1 == name.size()) return std::string::npos;
  for (std::size_t i = at + 1; i < name.size(); ++i)
    if (!IsDigit(name[i])) return std::string::npos;
  return at;
}

}  // namespace

bool DecorationByteCount(const std::string& name, unsigned& bytes) {
  const std::size_t at = DecorationAt(name);
  // The difference counts the '@' too; five digits give at most 99999, which cannot overflow.
  if (at == std::string::npos || name.size() - at > 6) return false;  // at most 5 digits
  bytes = 0;
  for (std::size_t i = at + 1; i < name.size(); ++i) bytes = bytes * 10 + static_cast<unsigned>(name[i] - '0');
  return true;
}

std::string UndecoratedName(const std::string& name) {
  std::string core = name;
  const std::size_t at = DecorationAt(core);
  if (at != std::string::npos) core.erase(at);
  // One prefix character goes at most: "__f@4" becomes "_f", and a lone "_" stays.
  if (core.size() > 1 && (core[0] == '_' || core[0] == '@')) core.erase(0, 1);
  return core;
}

std::vector<const PeExport*> SimilarExports(const PeExportTable& table, const std::string& wanted) {
  // The pointers lead into table.exports and hold only while it is unchanged.
  std::vector<const PeExport*> similar;
  const std::string core = UndecoratedName(wanted);
  for (const PeExport& entry : table.exports) {
    if (entry.name.empty() || entry.name == wanted) continue;
    if (EqualIgnoringAsciiCase(UndecoratedName(entry.name), core)) similar.push_back(&entry);
  }
  return similar;
}
