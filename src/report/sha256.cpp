// SHA-256 as FIPS 180-4 defines it: 64-byte blocks, each compressed into
// eight 32-bit words in 64 rounds, the message padded with 0x80, zeros and
// its length in bits.
#include "tapewise/sha256.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tapewise {
namespace {

// The first 32 bits of the fractional parts of the cube roots of the
// first 64 primes.
constexpr std::array<std::uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// The state before the first block; digest() also puts it back for the next message.
constexpr std::array<std::uint32_t, 8> kInitialState = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must be from 1 to 31, since n = 0 would shift by 32, which is undefined for a 32-bit value.
constexpr std::uint32_t rotr(std::uint32_t x, int n) noexcept { return (x >> n) | (x << (32 - n)); }

std::uint32_t big_endian(const unsigned char* bytes) noexcept {
  // Building the word from single bytes gives the same value on any host and needs no alignment:
  // 00 00 01 02 is 258. The bytes are widened first so that the shift by 24 stays unsigned.
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

// One block into the state. (A function of this file, not a member, so
// that it is not exported.)
void compress(std::array<std::uint32_t, 8>& state, const unsigned char* block) noexcept {
  // Left uninitialised because the two loops below fill all 64 words.
  std::array<std::uint32_t, 64> schedule;
  for (std::size_t i = 0; i < 16; ++i) schedule[i] = big_endian(block + 4 * i);
  for (std::size_t i = 16; i < 64; ++i) {
    const std::uint32_t s0 =
        rotr(schedule[i - 15], 7) ^ rotr(schedule[i - 15], 18) ^ (schedule[i - 15] >> 3);
    const std::uint32_t s1 =
        rotr(schedule[i - 2], 17) ^ rotr(schedule[i - 2], 19) ^ (schedule[i - 2] >> 10);
    schedule[i] = schedule[i - 16] + s0 + schedule[i - 7] + s1;
  }
  // These are copies, so state keeps its old value for the addition at the end.
  auto [a, b, c, d, e, f, g, h] = state;
  for (std::size_t i = 0; i < 64; ++i) {
    const std::uint32_t s1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
    const std::uint32_t choice = (e & f) ^ (~e & g);
    const std::uint32_t t1 = h + s1 + choice + kRoundConstants[i] + schedule[i];
    const std::uint32_t s0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
    const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
    const std::uint32_t t2 = s0 + majority;
    // The order matters: each variable is passed on before it is overwritten, and t1 and t2 were
    // computed from the old values.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  const std::array<std::uint32_t, 8> rounds = {a, b, c, d, e, f, g, h};
  for (std::size_t i = 0; i < state.size(); ++i) state[i] += rounds[i];
}

}  // namespace

void Sha256::write(const unsigned char* bytes, std::size_t size) noexcept {
  length_ += size;
  // Between calls held_ stays below 64. With 10 bytes held, a write of 100 takes 54 to fill the
  // block, compresses it and leaves 46 held.
  if (held_ > 0) {
    const std::size_t taken = std::min(size, block_.size() - held_);
    std::memcpy(block_.data() + held_, bytes, taken);
    held_ += taken;
    bytes += taken;
    size -= taken;
    // A block still short of 64 bytes must wait, and going on would also reset held_ to the size
    // left, 0.
    if (held_ < block_.size()) return;
    compress(state_, block_.data());
    held_ = 0;
  }
  // Whole blocks are compressed straight from the caller's bytes without a copy.
  for (; size >= block_.size(); bytes += block_.size(), size -= block_.size())
    compress(state_, bytes);
  if (size > 0) std::memcpy(block_.data(), bytes, size);
  held_ = size;
}

Sha256::Digest Sha256::digest() noexcept {
  // Taken before the padding is written, because write() adds the padding to length_ too.
  const std::uint64_t bits = length_ * 8;
  // 0x80, then zeros up to 8 bytes short of a block's end, then the length.
  std::array<unsigned char, 72> padding{};
  padding[0] = 0x80;
  // The padding always ends on a block boundary. With 55 bytes held there are no zeros and 55 + 9
  // = 64; with 56 there are 63, and 56 + 72 = 128, which is the case that needs all 72 bytes of
  // the array.
  const std::size_t zeros = (block_.size() + 55 - held_) % block_.size();
  for (std::size_t i = 0; i < 8; ++i) {
    padding[1 + zeros + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
  }
  write(padding.data(), 1 + zeros + 8);
  Digest digest;
  for (std::size_t i = 0; i < state_.size(); ++i) {
    for (std::size_t j = 0; j < 4; ++j) {
      digest[4 * i + j] = static_cast<unsigned char>(state_[i] >> (24 - 8 * j));
    }
  }
  // The object is then ready for a new message, so calling digest() again without a write gives
  // the hash of the empty message, not the same digest.
  state_ = kInitialState;
  held_ = 0;
  length_ = 0;
  return digest;
}

std::string hex_digest(const Sha256::Digest& digest) {
  static constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text;
  text.reserve(2 * digest.size());
  for (const unsigned char byte : digest) {
    // Two digits for each byte, so leading zeros are kept: 0A gives 0a.
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0xF]);
  }
  return text;
}

std::string sha256_hex(std::string_view bytes) {
  Sha256 hash;
  hash.write(bytes);
  return hex_digest(hash.digest());
}

}  // namespace tapewise
