// The run loop's words in plain C++: the masks of a block eight frames at
// a time in a 64-bit value, the words one at a time.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "listing/block_masks.h"
#include "listing/kernels.h"
#include "listing/listing_format.h"
#include "listing/run_loop.h"
#include "listing/word_format.h"
#include "listing/words.h"

namespace tapewise {

namespace {

// Bit 7 of each of the eight bytes of a value, byte i's at bit i: the
// multiplier puts a copy of byte i's bit 7 at bit 56 + i, one that no
// other product reaches, and no sum carries into.
constexpr std::uint64_t top_bits(std::uint64_t bytes) {
  return ((bytes & 0x8080808080808080) * 0x0002040810204081) >> 56;
}
static_assert(top_bits(0x80'00'80'FF'7F'00'00'81) == 0b1011'0001);

// Eight frames as a value, frame i in byte i, whatever the machine's byte
// order: loaded as a word's eight bytes are.
inline std::uint64_t eight_frames(const unsigned char* frames) {
  return listing_format::load_word(frames);
}

struct PortableWords {
  static constexpr std::size_t kReads = runs::kWordsAtOnce * runs::kWordFrames;
  static constexpr bool kStoresPastWords = false;

  static runs::Masks masks(const unsigned char* block) {
    std::uint64_t bit7 = 0;
    std::uint64_t binary = 0;
    for (std::size_t i = 0; i < runs::kBlock; i += 8) {
      const std::uint64_t frames = eight_frames(block + i);
      bit7 |= top_bits(frames) << i;
      // Bit 7 where bit 7 is punched and bit 6, shifted up, is not.
      binary |= top_bits(frames & ~(frames << 1)) << i;
    }
    return {.dots = ~bit7, .binary = binary};
  }

  static void eight(const unsigned char* frames, std::size_t ending, unsigned char* out) {
    for (std::size_t i = 0; i < runs::kWordsAtOnce; ++i) {
      std::uint64_t word = runs::word_of(frames + runs::kWordFrames * i);
      if (i == ending) word ^= runs::kLineEndFlip;
      runs::store_word(out + runs::kWordWidth * i, word);
    }
  }
};
static_assert(runs::Words<PortableWords> && !runs::ScatteringWords<PortableWords>);

}  // namespace

void list_portable(ListState& state, std::span<const unsigned char> tape, Output& out) {
  runs::list_words<PortableWords>(state, tape, out);
}

}  // namespace tapewise
