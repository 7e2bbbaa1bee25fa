// The run loop looks at the tape in blocks of 64 frames, each block as two
// bit masks, bit i for frame i: its dots and its binary frames. Skipped
// frames, with bits 7 and 6 both punched, are in neither. Each kernel's
// Words works the masks of a whole block out with its own instructions
// (see words.h); a tape shorter than a block has them worked out here.
#ifndef TAPEWISE_LISTING_BLOCK_MASKS_H
#define TAPEWISE_LISTING_BLOCK_MASKS_H

#include <cstddef>
#include <cstdint>

namespace tapewise::runs {

// Frames are looked at in blocks of 64, one bit each in a word.
inline constexpr std::size_t kBlock = 64;

struct Masks {
  std::uint64_t dots = 0;    // frames without bit 7
  std::uint64_t binary = 0;  // frames with bit 7 and not bit 6
};

// The masks of the first size frames at frames, a frame at a time.
inline Masks masks_of(const unsigned char* frames, std::size_t size) {
  Masks masks;
  for (std::size_t i = 0; i < size; ++i) {
    masks.dots |= static_cast<std::uint64_t>(frames[i] < 0x80) << i;
    masks.binary |= static_cast<std::uint64_t>((frames[i] & 0xC0) == 0x80) << i;
  }
  return masks;
}

// The masks from bit 7 of every frame of a block, and bit 6.
constexpr Masks masks_of_bits(std::uint64_t bit7, std::uint64_t bit6) {
  return {.dots = ~bit7, .binary = bit7 & ~bit6};
}

// The bits below bit n; all of them when n is 64.
inline std::uint64_t below(int n) {
  return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

}  // namespace tapewise::runs

#endif  // TAPEWISE_LISTING_BLOCK_MASKS_H
