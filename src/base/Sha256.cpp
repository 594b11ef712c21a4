#include "base/Sha256.h"

#include <windows.h>
#include <wincrypt.h>

#include <limits>

std::string HexOf(const Sha256Digest& digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(digest.size() * 2);
  for (std::uint8_t byte : digest) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

Sha256::Sha256() {
  HCRYPTPROV provider = 0;
  // The AES provider is the one that knows SHA-256; no key container is needed for hashing.
  if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT | CRYPT_SILENT)) return;
  provider_ = provider;
  HCRYPTHASH hash = 0;
  if (CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash)) hash_ = hash;
}

Sha256::~Sha256() {
  if (hash_) CryptDestroyHash(static_cast<HCRYPTHASH>(hash_));
  if (provider_) CryptReleaseContext(static_cast<HCRYPTPROV>(provider_), 0);
}

void Sha256::Add(const void* data, std::size_t size) {
  if (!Usable()) return;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  while (size > 0) {
    DWORD piece =
        size > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max() : static_cast<DWORD>(size);
    if (!CryptHashData(static_cast<HCRYPTHASH>(hash_), bytes, piece, 0)) {
      failed_ = true;
      return;
    }
    bytes += piece;
    size -= piece;
  }
}

bool Sha256::Finish(Sha256Digest& digest) {
  if (!Usable()) return false;
  DWORD size = static_cast<DWORD>(digest.size());
  if (!CryptGetHashParam(static_cast<HCRYPTHASH>(hash_), HP_HASHVAL, digest.data(), &size, 0) ||
      size != digest.size()) {
    failed_ = true;
    return false;
  }
  failed_ = true;  // a finished hash takes no more data
  return true;
}
