// The words of a program tape: how three frames make one, and the three
// instructions that give a tape its shape.
//
//   "dio 1000" is 321000: frames 9A 88 80 (0x80 and 32, 10, 00 in octal)
#ifndef TAPEWISE_PROGRAM_PROGRAM_WORDS_H
#define TAPEWISE_PROGRAM_PROGRAM_WORDS_H

#include <array>
#include <cstdint>

#include "tapewise/program_tape.h"

namespace tapewise {

// A frame of a word has bit 7 punched; its low six bits are the word's.
inline constexpr unsigned char kBinaryFrame = 0x80;
inline constexpr unsigned kFrameBits = 077;

// The operation is the word's top five bits: the indirect bit (010000)
// counts as part of the address here, so "dio i 100" is a dio too, as the
// reader takes it.
inline constexpr std::uint32_t kOperationMask = 0760000;
inline constexpr std::uint32_t kDio = 0320000;
inline constexpr std::uint32_t kDac = 0240000;  // one old assembler's dio
inline constexpr std::uint32_t kJmp = 0600000;

constexpr bool is_dio(std::uint32_t word) { return (word & kOperationMask) == kDio; }
constexpr bool is_read_in_dio(std::uint32_t word) {
  return is_dio(word) || (word & kOperationMask) == kDac;
}
constexpr bool is_jmp(std::uint32_t word) { return (word & kOperationMask) == kJmp; }
constexpr std::uint32_t address_of(std::uint32_t word) { return word & kAddressMask; }

// The three frames of a word, highest six bits first.
constexpr std::array<unsigned char, 3> frames_of(std::uint32_t word) {
  return {static_cast<unsigned char>(kBinaryFrame | ((word >> 12) & kFrameBits)),
          static_cast<unsigned char>(kBinaryFrame | ((word >> 6) & kFrameBits)),
          static_cast<unsigned char>(kBinaryFrame | (word & kFrameBits))};
}
static_assert(frames_of(0321000) == std::array<unsigned char, 3>{0x9A, 0x88, 0x80});

// The 18-bit one's-complement sum of a block, kept as a plain sum and
// folded at the end until it fits: adding the carries out of bit 17 back
// in, as the end-around carry does word by word, gives the same sum. A fold
// can carry again (1777777 folds to 1000000, and that to 1), and a sum of
// minus zero stays 777777, the checksum the simulator's "load -b" takes.
constexpr std::uint32_t ones_complement(std::uint64_t sum) {
  while (sum > kWordMask) sum = (sum & kWordMask) + (sum >> 18);
  return static_cast<std::uint32_t>(sum);
}
static_assert(ones_complement(0777777ULL + 0777777ULL) == 0777777);
static_assert(ones_complement(2ULL + 0777776ULL) == 1);

}  // namespace tapewise

#endif  // TAPEWISE_PROGRAM_PROGRAM_WORDS_H
