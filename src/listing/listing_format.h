// How a word and a blank frame look in a listing, for the listing that
// writes them and the reading that takes them back:
//
//   frames 83 82 BF  <->  "030277  "   (or "030277\n\n" at a line end)
//   frame 00         <->  "."
//
// A word is three frames with bit 7 punched and bit 6 not, each frame's six
// bits two octal digits, high digits first; a word is written as its six
// digits and two separators. Both sides handle those eight bytes as one
// 64-bit value, the first byte lowest, whatever the machine's byte order.
#ifndef TAPEWISE_LISTING_LISTING_FORMAT_H
#define TAPEWISE_LISTING_LISTING_FORMAT_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tapewise::listing_format {

inline constexpr std::size_t kWordFrames = 3;
inline constexpr std::size_t kWordDigits = 6;
inline constexpr std::size_t kWordWidth = 8;       // the digits and the separator
inline constexpr unsigned char kWordFrame = 0x80;  // bit 7, under a frame's six bits
inline constexpr unsigned char kBlankFrame = 0x00;

// Bytes 0-5 of a word's value are its digits, bytes 6 and 7 the separator.
inline constexpr std::uint64_t kDigitBytes = 0x0000FFFFFFFFFFFF;
// The bits of the digits' bytes that hold their values, 0 to 7.
inline constexpr std::uint64_t kDigitValues = 0x0000070707070707;
inline constexpr std::uint64_t kWordBlank = 0x2020303030303030;  // "000000  "
// A line end of two line feeds in place of a word's two spaces, as the
// bits to flip: "  " ^ "\n\n".
inline constexpr std::uint64_t kLineEndFlip = 0x2A2A000000000000;
inline constexpr std::uint64_t kWordLineEnd = kWordBlank ^ kLineEndFlip;  // "000000\n\n"
static_assert(kWordLineEnd == 0x0A0A303030303030);
// Any digit's byte is the blank word's '0' with its value put in.
static_assert((kWordBlank & kDigitValues) == 0 && ('0' | 7) == '7');

// The six bits of frame k of a word, back from its two digits.
inline constexpr unsigned char frame_bits(std::uint64_t word, std::size_t k) {
  return static_cast<unsigned char>((word >> (16 * k) & 7) << 3 | (word >> (16 * k + 8) & 7));
}
static_assert(frame_bits(0x2020'3737'3230'3330, 2) == 077 &&
                  frame_bits(0x2020'3737'3230'3330, 0) == 003,
              "\"030277  \" is frames 03, 02 and 77, less their bit 7");

// The three frames of a word, in bytes 1, 3 and 5: frame k is digit 2k
// times 8 plus digit 2k + 1, with bit 7 punched. Each digit 2k is shifted
// up into the bits above digit 2k + 1. Only the digits' values are read;
// the even bytes are left holding what they may.
inline constexpr std::uint64_t frames_in_odd_bytes(std::uint64_t word) {
  const std::uint64_t digits = word & kDigitValues;
  return digits | (digits << 11) | std::uint64_t{kWordFrame} * 0x0000'0100'0100'0100;
}
static_assert((frames_in_odd_bytes(0x2020'3737'3230'3330) & 0x0000'FF00'FF00'FF00) ==
                  0x0000'BF00'8200'8300,
              "\"030277  \" is frames 83 82 BF");
static_assert((frames_in_odd_bytes(0x2020'3737'3230'3330) >> 40 & 0x3F) ==
              frame_bits(0x2020'3737'3230'3330, 2));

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

}  // namespace tapewise::listing_format

#endif  // TAPEWISE_LISTING_LISTING_FORMAT_H
