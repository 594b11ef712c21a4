#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// A SHA-256 digest and its 64 lower-case hex digits.
using Sha256Digest = std::array<std::uint8_t, 32>;
std::string HexOf(const Sha256Digest& digest);

// SHA-256 by the system's own provider (the CryptoAPI of advapi32, which the module links
// already). Usable() is false when the provider cannot be had; Finish() then answers false.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  bool Usable() const { return hash_ != 0 && !failed_; }
  void Add(const void* data, std::size_t size);
  // The digest of everything added; false when the provider failed at any point.
  bool Finish(Sha256Digest& digest);

 private:
  std::uintptr_t provider_ = 0;
  std::uintptr_t hash_ = 0;
  bool failed_ = false;
};
