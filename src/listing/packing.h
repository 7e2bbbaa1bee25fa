// The byte gathers of the block-at-a-time path (words.h, scatter.h) for
// the kernels that have a byte shuffle of 16-byte registers and no
// compress: a shuffle for every eight frames, from a table of them.
//
//   mask 0b1010'0110 of "abcdefgh"  ->  "bcfh", then bytes that do not count
//
// The gathers are written once here, over each kernel's operations on its
// registers, a struct of static members:
//
//   struct Avx2Bytes {                                 // listing/avx2.cpp
//     using Register = __m128i;
//     static Register load8(const unsigned char* bytes);   // eight bytes
//     static Register high8(Register r);                // bytes 8-15 at 0-7
//     // frames at to at + 15 of a mask, a byte each: all ones where set
//     static Register frames_of(std::uint64_t mask, unsigned at);
//     // kAfterLineEnd where ends, plus kDot where dots, kWord where wholes
//     static Register kinds_of(Register ends, Register dots, Register wholes);
//     // bytes 0-7 of r that byte mask marks, in turn, at out, then others
//     // up to eight
//     static void shuffle8(Register r, const unsigned char* places,
//                          unsigned char* out);
//   };
#ifndef TAPEWISE_LISTING_PACKING_H
#define TAPEWISE_LISTING_PACKING_H

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "listing/block_masks.h"

namespace tapewise::runs {

// For each byte of a mask, the places of its set bits in turn: the shuffle
// that packs the eight bytes it marks together, at the front.
inline constexpr auto kPacking = [] {
  std::array<std::array<unsigned char, 8>, 256> places{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    unsigned k = 0;
    for (unsigned char bit = 0; bit < 8; ++bit) {
      if ((mask >> bit & 1U) != 0) places[mask][k++] = bit;
    }
  }
  return places;
}();
static_assert(kPacking[0b1010'0110][0] == 1 && kPacking[0b1010'0110][1] == 2 &&
              kPacking[0b1010'0110][2] == 5 && kPacking[0b1010'0110][3] == 7);

// Which bit of a mask's byte each byte of a 16-byte register stands for,
// two bytes of the mask a register.
inline constexpr std::array<unsigned char, 16> kBitOfFrame = {1, 2, 4, 8, 16, 32, 64, 128,
                                                              1, 2, 4, 8, 16, 32, 64, 128};

// The gathers a kernel's Words give the block-at-a-time path, from its
// Bytes.
template <class Bytes>
struct Packing {
  // Stores at out the bytes of eight that byte mask marks, in turn, then
  // others up to eight; returns how many it marks.
  static std::size_t pack(typename Bytes::Register eight, unsigned mask, unsigned char* out) {
    Bytes::shuffle8(eight, kPacking[mask].data(), out);
    return static_cast<std::size_t>(std::popcount(mask));
  }

  static void gather(const unsigned char* block, std::uint64_t mask, unsigned char* out) {
    for (unsigned at = 0; at < kBlock; at += 8) {
      out += pack(Bytes::load8(block + at), mask >> at & 0xFF, out);
    }
  }

  static void kinds(std::uint64_t ends, std::uint64_t dots, std::uint64_t wholes,
                    std::uint64_t seen, unsigned char* out) {
    for (unsigned at = 0; at < kBlock; at += 16) {
      const auto kind = Bytes::kinds_of(Bytes::frames_of(ends, at), Bytes::frames_of(dots, at),
                                        Bytes::frames_of(wholes, at));
      out += pack(kind, seen >> at & 0xFF, out);
      out += pack(Bytes::high8(kind), seen >> (at + 8) & 0xFF, out);
    }
  }
};

}  // namespace tapewise::runs

#endif  // TAPEWISE_LISTING_PACKING_H
