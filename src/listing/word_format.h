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
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tapewise::runs {

inline constexpr std::size_t kWordFrames = 3;
inline constexpr std::size_t kWordDigits = 6;
inline constexpr std::size_t kWordWidth = 8;  // the digits and the separator
inline constexpr std::size_t kWordsAtOnce = 8;

// A word as a 64-bit value, its bytes counted from the lowest, as they lie
// in memory on a little-endian machine: frame k's two digits are bytes 2k
// and 2k + 1, the separator bytes 6 and 7. Each frame's six bits
// are put in both bytes of a 16-bit lane; then the first byte keeps bits
// 3-5, shifted down, and the second bits 0-2.
inline constexpr std::uint64_t kFirstDigits = 0x0000000700070007;
inline constexpr std::uint64_t kSecondDigits = 0x0000070007000700;
inline constexpr std::uint64_t kWordBlank = 0x2020303030303030;  // "000000  "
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
// A line end of two line feeds in place of a word's two spaces, as the
// bits to flip: "  " ^ "\n\n".
inline constexpr std::uint64_t kLineEndFlip = 0x2A2A000000000000;
static_assert((kWordBlank ^ kLineEndFlip) == 0x0A0A303030303030);

// The six bits of frame k of a word, back from its two digits.
inline constexpr unsigned char frame_bits(std::uint64_t word, std::size_t k) {
  return static_cast<unsigned char>((word >> (16 * k) & 7) << 3 | (word >> (16 * k + 8) & 7));
}
static_assert(frame_bits(0x2020'3737'3230'3330, 2) == 077 &&
                  frame_bits(0x2020'3737'3230'3330, 0) == 003,
              "\"030277  \" is frames 03, 02 and 77, less their bit 7");

// Sixteen blank words, "000000  ", but for the ninth, "000000\n\n", for the
// vector kernels to lay under eight words' digits.
inline constexpr auto kBlankWords = [] {
  std::array<unsigned char, 2 * kWordsAtOnce * kWordWidth> blanks{};
  for (std::size_t i = 0; i < blanks.size(); ++i) {
    const std::uint64_t word =
        i / kWordWidth == kWordsAtOnce ? kWordBlank ^ kLineEndFlip : kWordBlank;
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

// A word's value is laid out as above whatever the machine's byte order:
// these move it between memory and a value, swapping its bytes on a
// big-endian machine.
inline std::uint64_t in_memory_order(std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(word);
  return word;
}
inline void store_word(unsigned char* out, std::uint64_t word) {
  word = in_memory_order(word);
  std::memcpy(out, &word, kWordWidth);
}
inline std::uint64_t load_word(const unsigned char* from) {
  std::uint64_t word = 0;
  std::memcpy(&word, from, kWordWidth);
  return in_memory_order(word);
}

}  // namespace tapewise::runs

#endif  // TAPEWISE_LISTING_WORD_FORMAT_H
