// A word of the listing as the run loop and the kernels handle it: three
// binary frames, shown as six octal digits and a separator,
//
//   frames 83 82 BF  ->  "030277  "
//
// The word being read is held in four forms, each where it serves:
//
//   text         "030277  ", the eight bytes it is written as. ListState
//                keeps the word begun so from piece to piece, and the plain
//                loop writes each frame's two digits into it.
//   64-bit value those eight bytes as one value, the first in the lowest
//                byte (below): the run loop keeps the word in a register,
//                puts a frame's digits in with a shift and a mask, and
//                stores the word with one store. load_word and store_word
//                move it between text and value.
//   frames       the three bytes of tape, side by side in the tape, or in a
//                row that the block-at-a-time path gathers (see scatter.h),
//                the frames of a word begun before the block turned back
//                from its digits (frame_bits).
//   vector lanes eight words at once in a kernel's eight(), each frame put
//                in both bytes of a 16-bit lane as word_of does for one.
#ifndef TAPEWISE_LISTING_WORD_FORMAT_H
#define TAPEWISE_LISTING_WORD_FORMAT_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "listing/listing_format.h"

namespace tapewise::runs {

// The word's text as listing_format.h has it.
using listing_format::frame_bits;
using listing_format::kLineEndFlip;
using listing_format::kWordBlank;
using listing_format::kWordDigits;
using listing_format::kWordFrames;
using listing_format::kWordWidth;
using listing_format::load_word;
using listing_format::store_word;

inline constexpr std::size_t kWordsAtOnce = 8;

// A word as a 64-bit value, its bytes counted from the lowest, as they lie
// in memory on a little-endian machine: frame k's two digits are bytes 2k
// and 2k + 1, the separator bytes 6 and 7. Each frame's six bits
// are put in both bytes of a 16-bit lane; then the first byte keeps bits
// 3-5, shifted down, and the second bits 0-2.
inline constexpr std::uint64_t kFirstDigits = 0x0000000700070007;
inline constexpr std::uint64_t kSecondDigits = 0x0000070007000700;
static_assert((kFirstDigits | kSecondDigits) == listing_format::kDigitValues);
inline constexpr std::uint64_t word_of(std::uint64_t lanes) {
  lanes |= lanes << 8;
  return ((lanes >> 3) & kFirstDigits) | (lanes & kSecondDigits) | kWordBlank;
}
inline std::uint64_t word_of(const unsigned char* frames) {
  return word_of(std::uint64_t{frames[0]} | std::uint64_t{frames[1]} << 16 |
                 std::uint64_t{frames[2]} << 32);
}
static_assert(word_of(0x83 | 0x82 << 16 | 0xBFULL << 32) == 0x2020'3737'3230'3330,
              "frames 0x83 0x82 0xBF are \"030277  \" in memory");
static_assert(frame_bits(word_of(0xA5 | 0x80ULL << 16 | 0xBFULL << 32), 0) == 045,
              "word_of and frame_bits undo each other");

// Sixteen blank words, "000000  ", but for the ninth, "000000\n\n", for the
// vector kernels to lay under eight words' digits.
inline constexpr auto kBlankWords = [] {
  std::array<unsigned char, 2 * kWordsAtOnce * kWordWidth> blanks{};
  for (std::size_t i = 0; i < blanks.size(); ++i) {
    const std::uint64_t word =
        i / kWordWidth == kWordsAtOnce ? listing_format::kWordLineEnd : kWordBlank;
    blanks[i] = static_cast<unsigned char>(word >> (8 * (i % kWordWidth)));
  }
  return blanks;
}();
// The 64 bytes of blanks for eight words whose word ending (8 for none)
// ends the line.
inline const unsigned char* blanks_for(std::size_t ending) {
  return kBlankWords.data() + (kWordsAtOnce - ending) * kWordWidth;
}

// Each frame's two digits, for words that are read a frame at a time.
inline constexpr auto kFrameDigits = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned frame = 0; frame < 256; ++frame) table[frame] = word_of(frame) & 0xFFFF;
  return table;
}();
// Frame k's two digits alone, at the word's bytes 2k and 2k + 1.
inline std::uint64_t digits_of(unsigned char frame, std::size_t k) {
  return kFrameDigits[frame] << (16 * k);
}
// The word with frame k's two digits put in place of what was there.
inline std::uint64_t with_frame(std::uint64_t word, unsigned char frame, std::size_t k) {
  return (word & ~(std::uint64_t{0xFFFF} << (16 * k))) | digits_of(frame, k);
}

}  // namespace tapewise::runs

#endif  // TAPEWISE_LISTING_WORD_FORMAT_H
