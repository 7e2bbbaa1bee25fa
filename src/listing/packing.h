// The byte shuffles that pack together the bytes a mask marks, for the
// kernels whose byte gathers (words.h) are a shuffle for every eight
// frames: the frames and the tokens of a block of short runs.
//
//   mask 0b1010'0110 of "abcdefgh"  ->  "bcfh", then bytes that do not count
#ifndef TAPEWISE_LISTING_PACKING_H
#define TAPEWISE_LISTING_PACKING_H

#include <array>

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

}  // namespace tapewise::runs

#endif  // TAPEWISE_LISTING_PACKING_H
