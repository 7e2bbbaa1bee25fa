// What the vector loops for text and tape share: the code tables laid out
// for lookups of 64 or 128 entries at once, the case of every byte in a
// block and the shifts it needs worked out on bit masks, and the byte
// shuffles that squeeze bytes out or put shift frames in, eight bytes at a
// time. The code tables are derived from the
// plain loops' steps, so a vector loop that looks them up reads the same
// code as they do.
#ifndef TAPEWISE_TEXT_TAPE_BLOCK_TABLES_H
#define TAPEWISE_TEXT_TAPE_BLOCK_TABLES_H

#include <array>
#include <cstdint>

#include "text_tape/decoder.h"
#include "text_tape/encoder.h"
#include "text_tape/tapecode.h"

namespace tapewise::block {

// The case after each of 64 bytes, as a mask with a bit set where it is
// upper: each set bit of ups shifts up and each set bit of downs shifts
// down, and until the first of them the case is the one carried in (1 for
// upper). Adding a bit at the bottom of a run of ones clears the run, so
// unshifted + starts clears exactly the runs of unshifted bytes that follow
// a shift up, or the carried upper case.
constexpr std::uint64_t case_after(std::uint64_t ups, std::uint64_t downs, std::uint64_t carry) {
  const std::uint64_t unshifted = ~(ups | downs);
  const std::uint64_t starts = (ups << 1 | carry) & unshifted;
  return ups | (unshifted & ~(unshifted + starts));
}
static_assert((case_after(0b0100, 0b0001, 1) & 0xF) == 0b1100,
              "a shift up holds until a shift down");
static_assert(case_after(0, 0b0100, 1) == 0b0011, "the carried case holds until a shift");

// The bytes of a block of text that take a shift frame before their own,
// given the masks of its upper-case characters (ups) and its lower-case
// ones (downs): those whose case is not the case before them, the case
// before the first being the one carried in. The case after the block is
// carried out. For "aB" and 62 spaces from lower case, ups is 0b10 and
// downs 0b01; the case after each byte is upper from "B" on (~0b01), so
// the case before each is lower up to "B" and upper after it (~0b11), and
// "B" alone takes a shift, up; upper case is carried out.
constexpr std::uint64_t needs_shift(std::uint64_t ups, std::uint64_t downs, std::uint64_t& carry) {
  const std::uint64_t in_upper = case_after(ups, downs, carry);
  const std::uint64_t before = in_upper << 1 | carry;
  carry = in_upper >> 63;
  return (ups & ~before) | (downs & before);
}
static_assert(
    [] {
      std::uint64_t carry = 0;
      return needs_shift(0b10, 0b01, carry) == 0b10 && carry == 1;
    }(),
    "\"aB\" from lower case shifts up before \"B\" and ends in upper case");
static_assert(
    [] {
      std::uint64_t carry = 0;
      return needs_shift(0b0011, 0b1100, carry) == 0b0101 && carry == 0;
    }(),
    "\"ABab\" from lower case shifts before \"A\" and before \"a\", and ends in lower case");
static_assert(
    [] {
      std::uint64_t carry = 1;
      return needs_shift(0b1, 0, carry) == 0 && carry == 1;
    }(),
    "a byte in the carried case takes no shift");

// The decoder's tables: each code's character in each case, as decode_step
// gives it for the code's frame, with the frame's parity hole in bit 7,
// which no character has. A frame whose bit 7 differs from it, or that has
// bit 6, is no text frame.
inline constexpr auto kCharacters = [] {
  std::array<std::array<unsigned char, 64>, 2> table{};
  for (const Case state : {Case::kLower, Case::kUpper}) {
    for (unsigned code = 0; code < 64; ++code) {
      const unsigned char character = decode_step(state, frame_for(code)).character;
      table[static_cast<unsigned>(state)][code] =
          static_cast<unsigned char>(character | (frame_for(code) & kParityHole));
    }
  }
  return table;
}();
static_assert(
    [] {
      for (unsigned frame = 0; frame < 256; ++frame) {
        for (const Case state : {Case::kLower, Case::kUpper}) {
          if (decode_step(state, static_cast<unsigned char>(frame)).character >= 0x80) return false;
        }
      }
      return true;
    }(),
    "characters are ASCII, so bit 7 is free");
static_assert((kCharacters[0][kLowerShift & kCodeMask] & 0x7F) == 0 &&
                  (kCharacters[1][kUpperShift & kCodeMask] & 0x7F) == 0,
              "shift frames have no character of their own");

// The flag in the encoder's table that marks an upper-case character: bit
// 6, which no frame has, so that it shares the byte with the frame.
inline constexpr unsigned char kUpperCaseFlag = 0x40;
static_assert(
    [] {
      for (unsigned byte = 0; byte < 256; ++byte) {
        for (const Case state : {Case::kLower, Case::kUpper}) {
          const EncodeStep step = encode_step(state, static_cast<unsigned char>(byte));
          for (unsigned i = 0; i < step.count; ++i) {
            if ((step.frames[i] & kUpperCaseFlag) != 0) return false;
          }
        }
      }
      return kUpperCaseFlag == 1U << 6;
    }(),
    "the upper-case flag is bit 6, which no frame the encoder punches has");

// The encoder's table, for the bytes below 0x80 (no byte from 0x80 up has a
// code): the byte's frame, with kUpperCaseFlag when the byte is an
// upper-case character; 0 when the byte has no code.
inline constexpr auto kFrames = [] {
  std::array<unsigned char, 128> table{};
  for (unsigned byte = 0; byte < 128; ++byte) {
    const EncodeStep step = encode_step(Case::kLower, static_cast<unsigned char>(byte));
    if (step.count == 2) table[byte] = step.frames[1] | kUpperCaseFlag;
    if (step.count == 1) table[byte] = step.frames[0];
  }
  return table;
}();

// Space, tab and line feed are punched in either case without a shift;
// every other byte below 0x80 either has no code or belongs to one case.
inline constexpr bool is_caseless(unsigned byte) {
  return byte == ' ' || byte == '\t' || byte == '\n';
}
static_assert(
    [] {
      for (unsigned byte = 0; byte < 256; ++byte) {
        const EncodeStep from_lower = encode_step(Case::kLower, static_cast<unsigned char>(byte));
        const EncodeStep from_upper = encode_step(Case::kUpper, static_cast<unsigned char>(byte));
        bool fits = false;
        if (byte >= 128 || from_lower.count == 0) {
          fits = from_lower.count == 0 && from_upper.count == 0;
        } else if (is_caseless(byte)) {
          fits = from_lower.count == 1 && from_upper.count == 1;
        } else {
          fits = (from_lower.count == 2 && from_upper.count == 1) ||
                 (from_lower.count == 1 && from_upper.count == 2);
        }
        if (!fits) return false;
      }
      return true;
    }(),
    "a byte's frame needs a shift from one case only, or from neither");

// For each 8-bit mask, the positions of its set bits in order, one per
// byte, counted from first: the shuffle that gathers the kept bytes of a
// group of eight.
constexpr std::array<std::uint64_t, 256> gather_table(unsigned first) {
  std::array<std::uint64_t, 256> table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    unsigned kept = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if ((mask >> bit & 1U) != 0) table[mask] |= std::uint64_t{first + bit} << (8 * kept++);
    }
  }
  return table;
}
// For the first group of a 16-byte register, and for the second. (Two
// constants rather than a variable template: the instances of one are
// unique symbols, which a shared library exports whatever their
// visibility.)
inline constexpr auto kGather = gather_table(0);
inline constexpr auto kGatherSecond = gather_table(8);
static_assert(kGather[0b1010] == 0x0301 && kGatherSecond[0b1010] == 0x0B09);

// For each 8-bit mask, the shuffle that puts byte 8 + i before byte i
// wherever bit i is set: the encoder's shift frames among its frames.
inline constexpr auto kExpand = [] {
  std::array<std::array<unsigned char, 16>, 256> table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    unsigned at = 0;
    for (unsigned char i = 0; i < 8; ++i) {
      if ((mask >> i & 1U) != 0) table[mask][at++] = static_cast<unsigned char>(8 + i);
      table[mask][at++] = i;
    }
  }
  return table;
}();

}  // namespace tapewise::block

#endif  // TAPEWISE_TEXT_TAPE_BLOCK_TABLES_H
