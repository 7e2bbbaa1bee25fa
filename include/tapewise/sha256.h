// tapewise: SHA-256 (FIPS 180-4), for telling equal tapes and equal
// programs apart from different ones by a short name.
//
//   tapewise::sha256_hex("abc")
//   // "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"
//
// This header needs C++17 or later.
#ifndef TAPEWISE_SHA256_H
#define TAPEWISE_SHA256_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tapewise/tapewise.h"

namespace tapewise {

// The hash of bytes fed a piece at a time, cut anywhere: the same digest
// as of the pieces one after another.
class TAPEWISE_API Sha256 {
 public:
  static constexpr std::size_t kDigestBytes = 32;
  using Digest = std::array<unsigned char, kDigestBytes>;

  void write(const unsigned char* bytes, std::size_t size) noexcept;
  void write(std::string_view piece) noexcept {
    write(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
  }
  // The digest of everything written; the hash starts again after it.
  Digest digest() noexcept;

 private:
  std::array<std::uint32_t, 8> state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<unsigned char, 64> block_{};
  std::size_t held_ = 0;      // bytes of block_ waiting for the rest of it
  std::uint64_t length_ = 0;  // bytes written
};

// The digest in 64 lower-case hex digits.
TAPEWISE_API std::string hex_digest(const Sha256::Digest& digest);
TAPEWISE_API std::string sha256_hex(std::string_view bytes);

}  // namespace tapewise

#endif  // TAPEWISE_SHA256_H
