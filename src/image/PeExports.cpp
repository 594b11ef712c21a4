#include "image/PeExports.h"

#include <cstring>

#include "image/ByteOrder.h"
#include "image/ImageBytes.h"

namespace {

constexpr std::uint32_t kExportDirectorySize = 40;
constexpr std::size_t kNameChunk = 64;

// The address is 64-bit so that a sum past 4 GiB is refused here instead of wrapping to a low RVA.
bool Read32(const ImageBytes& image, std::uint64_t rva, std::uint32_t& value) {
  unsigned char bytes[4];
  if (rva > UINT32_MAX || !image.Read(static_cast<std::uint32_t>(rva), bytes, 4)) return false;
  value = Le32(bytes);
  return true;
}

bool Read16(const ImageBytes& image, std::uint64_t rva, std::uint16_t& value) {
  unsigned char bytes[2];
  if (rva > UINT32_MAX || !image.Read(static_cast<std::uint32_t>(rva), bytes, 2)) return false;
  value = Le16(bytes);
  return true;
}

// A zero-terminated text at rva of at most kMaxExportNameLength bytes; false when it is
// unreadable or longer. Read in chunks, byte by byte where a chunk would cross the end.
bool ReadText(const ImageBytes& image, std::uint32_t rva, std::string& text) {
  text.clear();
  std::uint64_t at = rva;
  while (text.size() <= kMaxExportNameLength) {
    if (at > UINT32_MAX) return false;
    char chunk[kNameChunk];
    std::size_t count = kNameChunk;
    // A text close to the end of the readable bytes can be shorter than a chunk: when 64 bytes
    // cannot be read, one is taken and the next round tries a full chunk again.
    if (!image.Read(static_cast<std::uint32_t>(at), chunk, count)) {
      count = 1;
      if (!image.Read(static_cast<std::uint32_t>(at), chunk, count)) return false;
    }
    const void* zero = std::memchr(chunk, '\0', count);
    if (zero) {
      text.append(chunk, static_cast<const char*>(zero) - chunk);
      // The last chunk can carry the text past the limit before its zero turns up, so the length
      // is checked once more.
      return text.size() <= kMaxExportNameLength;
    }
    text.append(chunk, count);
    at += count;
  }
  return false;
}

}  // namespace

PeStatus ReadPeExports(const ImageBytes& image, PeExportTable& table) {
  table = PeExportTable();
  PeStatus status = ReadPeHeaders(image, table.headers);
  if (status != PeStatus::kOk) return status;
  const PeHeaders& headers = table.headers;
  if (headers.exportRva == 0 || headers.exportSize == 0) return PeStatus::kOk;

  unsigned char directory[kExportDirectorySize];
  if (!image.Read(headers.exportRva, directory, sizeof directory)) return PeStatus::kMalformed;
  const std::uint32_t nameRva = Le32(directory + 12);
  const std::uint32_t base = Le32(directory + 16);
  const std::uint32_t functionCount = Le32(directory + 20);
  const std::uint32_t nameCount = Le32(directory + 24);
  const std::uint64_t functionsAt = Le32(directory + 28);
  const std::uint64_t namesAt = Le32(directory + 32);
  const std::uint64_t ordinalsAt = Le32(directory + 36);
  if (functionCount > kMaxExportFunctions || nameCount > kMaxExportFunctions) return PeStatus::kMalformed;
  // The module's own name is for messages only: an unreadable one is no reason to refuse.
  if (nameRva != 0 && !ReadText(image, nameRva, table.moduleName)) table.moduleName.clear();

  std::vector<std::uint32_t> functions(functionCount);
  for (std::uint32_t i = 0; i < functionCount; ++i)
    if (!Read32(image, functionsAt + std::uint64_t{i} * 4, functions[i])) return PeStatus::kMalformed;

  const std::uint64_t directoryEnd = std::uint64_t{headers.exportRva} + headers.exportSize;
  std::size_t textBytes = 0;
  bool textsTooLong = false;
  auto counted = [&](const std::string& text) {
    textBytes += text.size();
    if (textBytes > kMaxExportTextBytes) textsTooLong = true;
    return !textsTooLong;
  };
  auto makeExport = [&](std::uint32_t index, PeExport& entry) {
    entry.ordinal = base + index;  // wraps as the loader's 32-bit sum does
    entry.rva = functions[index];
    // An address inside the export directory is a forwarder's "MODULE.Function" text.
    if (entry.rva >= headers.exportRva && entry.rva < directoryEnd)
      return ReadText(image, entry.rva, entry.forwarder) && counted(entry.forwarder);
    return true;
  };
  auto failure = [&] {
    table.exports.clear();
    return textsTooLong ? PeStatus::kExportNamesTooLong : PeStatus::kMalformed;
  };

  std::vector<bool> named(functionCount, false);
  table.exports.reserve(nameCount);
  for (std::uint32_t i = 0; i < nameCount; ++i) {
    std::uint32_t nameAt = 0;
    std::uint16_t index = 0;
    if (!Read32(image, namesAt + std::uint64_t{i} * 4, nameAt) ||
        !Read16(image, ordinalsAt + std::uint64_t{i} * 2, index))
      return PeStatus::kMalformed;
    if (index >= functionCount) return PeStatus::kMalformed;
    PeExport entry;
    if (!ReadText(image, nameAt, entry.name) || !counted(entry.name) || !makeExport(index, entry)) return failure();
    named[index] = true;
    table.exports.push_back(std::move(entry));
  }
  // A zero address is an unused ordinal.
  for (std::uint32_t index = 0; index < functionCount; ++index) {
    if (named[index] || functions[index] == 0) continue;
    PeExport entry;
    if (!makeExport(index, entry)) return failure();
    table.exports.push_back(std::move(entry));
  }
  return PeStatus::kOk;
}

const PeExport* FindExport(const PeExportTable& table, const char* name) {
  // Exports without a name hold an empty one, so an empty search text must not reach the
  // comparison, which is case-sensitive.
  if (!name || !*name) return nullptr;
  for (const PeExport& entry : table.exports)
    if (entry.rva != 0 && entry.name == name) return &entry;
  return nullptr;
}
