// Text to tape and tape to text with NEON, 64 bytes at a time.
//
// They follow the AVX2 loops. NEON's tbl instruction with four registers
// (vqtbl4q_u8) looks up 16 bytes in a table of 64 at once, so each of the
// decoder's code tables is one lookup and the encoder's table of 128 two
// (the second with tbx, which leaves the bytes its table does not cover).
// The case that holds at each byte is worked out for 64 bytes at a time on
// bit masks, which NEON, having no movemask, gathers by weighting each
// byte of a comparison with its bit and adding neighbours pairwise. Then
// the bytes that give nothing are squeezed out, or the encoder's shift
// frames put in, with a tbl from a small table for every eight bytes.
// Whatever is left over at the end of a piece, less than 64 bytes, goes
// through the plain loop, which carries the case on.
#include "text_tape/neon.h"

#if TAPEWISE_HAVE_NEON

#include <arm_neon.h>

#include <array>
#include <bit>
#include <cstdint>

#include "text_tape/block_tables.h"
#include "text_tape/decoder.h"
#include "text_tape/encoder.h"

namespace tapewise {

using block::case_after;
using block::kCharacters;
using block::kExpand;
using block::kFrames;
using block::kGather;
using block::kUpperCaseFlag;
using block::needs_shift;

namespace {

constexpr std::size_t kBlock = 64;

// Byte i of each half of a register weighs bit i.
constexpr std::array<std::uint8_t, 16> kBitOfByte = {1, 2, 4, 8, 16, 32, 64, 128,
                                                     1, 2, 4, 8, 16, 32, 64, 128};

// One bit for each of 64 bytes that are all ones or all zeros, byte i of
// the block as bit i: three rounds of pairwise adds sum each group of
// eight weighted bytes into one byte of the mask.
inline std::uint64_t mask_of(const uint8x16x4_t& bytes) {
  const uint8x16_t bit = vld1q_u8(kBitOfByte.data());
  const uint8x16_t first = vpaddq_u8(vandq_u8(bytes.val[0], bit), vandq_u8(bytes.val[1], bit));
  const uint8x16_t second = vpaddq_u8(vandq_u8(bytes.val[2], bit), vandq_u8(bytes.val[3], bit));
  const uint8x16_t both = vpaddq_u8(first, second);
  return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(both, both)), 0);
}

// One byte of all ones for each set bit of a 16-bit mask, 0 for each clear
// one.
inline uint8x16_t bytes_of(std::uint64_t mask) {
  const uint8x16_t spread = vcombine_u8(vdup_n_u8(static_cast<std::uint8_t>(mask)),
                                        vdup_n_u8(static_cast<std::uint8_t>(mask >> 8)));
  return vtstq_u8(spread, vld1q_u8(kBitOfByte.data()));
}

// Writes the bytes of x whose bit is set in keep, in order, and returns
// the end; stores up to 8 bytes past it.
static_assert(kNeonOverStore >= 8);
inline unsigned char* compact(uint8x16_t x, std::uint64_t keep, unsigned char* out) {
  const unsigned low = keep & 0xFF;
  const unsigned high = keep >> 8 & 0xFF;
  vst1_u8(out, vtbl1_u8(vget_low_u8(x), vcreate_u8(kGather[low])));
  out += std::popcount(low);
  vst1_u8(out, vtbl1_u8(vget_high_u8(x), vcreate_u8(kGather[high])));
  return out + std::popcount(high);
}

// The bytes of 64 that are not 0, as a mask.
inline std::uint64_t nonzero(const uint8x16x4_t& x) {
  return mask_of({{vtstq_u8(x.val[0], x.val[0]), vtstq_u8(x.val[1], x.val[1]),
                   vtstq_u8(x.val[2], x.val[2]), vtstq_u8(x.val[3], x.val[3])}});
}

// Writes the bytes of 64 whose bit is set in keep, in order, and returns the
// end.
inline unsigned char* compact_block(const uint8x16x4_t& x, std::uint64_t keep, unsigned char* out) {
  if (keep == ~std::uint64_t{0}) {
    vst1q_u8_x4(out, x);
    return out + kBlock;
  }
  for (unsigned i = 0; i < 4; ++i) out = compact(x.val[i], keep >> (16 * i), out);
  return out;
}

// Writes the bytes of 64 that are not 0, in order, and returns the end.
inline unsigned char* compact_nonzero(const uint8x16x4_t& x, unsigned char* out) {
  return compact_block(x, nonzero(x), out);
}

// Writes the 8 frames, each after its shift where its bit is set in
// shifted, and returns the end: one 16-byte store that keeps at least 8,
// so it stores up to 8 bytes past it.
inline unsigned char* expand(uint8x8_t frames, uint8x8_t shifts, std::uint64_t shifted,
                             unsigned char* out) {
  const unsigned mask = shifted & 0xFF;
  vst1q_u8(out, vqtbl1q_u8(vcombine_u8(frames, shifts), vld1q_u8(kExpand[mask].data())));
  return out + 8 + std::popcount(mask);
}

}  // namespace

// What decode_plain writes, 64 frames at a time; a rest of fewer goes
// through decode_plain itself, which carries the case on.
unsigned char* decode_neon(std::span<const unsigned char> tape, Case& state, unsigned char* out,
                           DecodeTally& tally) {
  const uint8x16x4_t lower_of = vld1q_u8_x4(kCharacters[0].data());
  const uint8x16x4_t upper_of = vld1q_u8_x4(kCharacters[1].data());
  std::uint64_t carry = state == Case::kUpper ? 1 : 0;
  DecodeTally counted;
  std::size_t at = 0;
  for (; at + kBlock <= tape.size(); at += kBlock) {
    const uint8x16x4_t frames = vld1q_u8_x4(tape.data() + at);
    uint8x16x4_t ups;
    uint8x16x4_t downs;
    uint8x16x4_t returns;
    uint8x16x4_t closings;
    for (unsigned i = 0; i < 4; ++i) {
      ups.val[i] = vceqq_u8(frames.val[i], vdupq_n_u8(kUpperShift));
      downs.val[i] = vceqq_u8(frames.val[i], vdupq_n_u8(kLowerShift));
      returns.val[i] = vceqq_u8(frames.val[i], vdupq_n_u8(kCarriageReturn));
      closings.val[i] = vceqq_u8(frames.val[i], vdupq_n_u8(kClosingFrame));
    }
    const std::uint64_t up_mask = mask_of(ups);
    const std::uint64_t down_mask = mask_of(downs);
    const std::uint64_t in_upper = case_after(up_mask, down_mask, carry);
    carry = in_upper >> 63;
    uint8x16x4_t entries;
    uint8x16x4_t characters;
    for (unsigned i = 0; i < 4; ++i) {
      const uint8x16_t frame = frames.val[i];
      // tbl reads the whole byte, so the code is masked out first.
      const uint8x16_t code = vandq_u8(frame, vdupq_n_u8(kCodeMask));
      entries.val[i] = vbslq_u8(bytes_of(in_upper >> (16 * i)), vqtbl4q_u8(upper_of, code),
                                vqtbl4q_u8(lower_of, code));
      // All ones where the parity hole is wrong or bit 6 is punched.
      const uint8x16_t bad = vtstq_u8(
          vorrq_u8(veorq_u8(entries.val[i], frame), vshlq_n_u8(frame, 1)), vdupq_n_u8(kParityHole));
      characters.val[i] = vbicq_u8(vandq_u8(entries.val[i], vdupq_n_u8(0x7F)), bad);
    }
    const std::uint64_t kept = nonzero(characters);
    out = compact_block(characters, kept, out);
    const std::uint64_t shifts = up_mask | down_mask;
    counted.carriage_return_frames += std::popcount(mask_of(returns));
    counted.closing_frames += std::popcount(mask_of(closings));
    if ((kept | shifts) != ~std::uint64_t{0}) {
      // Frames dropped: rare on a tape in good order.
      uint8x16x4_t blank;
      uint8x16x4_t wrong_hole;
      uint8x16x4_t bit6;
      for (unsigned i = 0; i < 4; ++i) {
        const uint8x16_t frame = frames.val[i];
        blank.val[i] = vceqzq_u8(frame);
        wrong_hole.val[i] = vtstq_u8(veorq_u8(entries.val[i], frame), vdupq_n_u8(kParityHole));
        bit6.val[i] = vtstq_u8(frame, vdupq_n_u8(kUnpunched));
      }
      add_dropped(counted, ~(kept | shifts), mask_of(blank), mask_of(wrong_hole), mask_of(bit6));
    }
  }
  state = carry != 0 ? Case::kUpper : Case::kLower;
  add(tally, counted);
  return decode_plain(tape.subspan(at), state, out, tally);
}

// What encode_plain writes, 64 bytes at a time; a rest of fewer goes
// through encode_plain itself, which carries the case on.
unsigned char* encode_neon(std::span<const unsigned char> text, Case& state, unsigned char* out,
                           std::uint64_t& shift_frames) {
  const uint8x16x4_t low_half = vld1q_u8_x4(kFrames.data());
  const uint8x16x4_t high_half = vld1q_u8_x4(kFrames.data() + 64);
  std::uint64_t carry = state == Case::kUpper ? 1 : 0;
  std::uint64_t shifts_punched = 0;  // counted here, where stores through out cannot touch it
  std::size_t at = 0;
  for (; at + kBlock <= text.size(); at += kBlock) {
    const uint8x16x4_t bytes = vld1q_u8_x4(text.data() + at);
    uint8x16x4_t frames;
    uint8x16x4_t shifts;  // the shift each byte would need: up for upper case, else down
    uint8x16x4_t is_upper;
    uint8x16x4_t none;
    uint8x16x4_t no_down;  // upper case, no code, or in both cases
    for (unsigned i = 0; i < 4; ++i) {
      const uint8x16_t byte = bytes.val[i];
      // Bytes from 0x80 up are past both halves and have no code.
      const uint8x16_t entry =
          vqtbx4q_u8(vqtbl4q_u8(low_half, byte), high_half, vsubq_u8(byte, vdupq_n_u8(64)));
      const uint8x16_t caseless =
          vorrq_u8(vorrq_u8(vceqq_u8(byte, vdupq_n_u8(' ')), vceqq_u8(byte, vdupq_n_u8('\t'))),
                   vceqq_u8(byte, vdupq_n_u8('\n')));
      is_upper.val[i] = vtstq_u8(entry, vdupq_n_u8(kUpperCaseFlag));
      none.val[i] = vceqzq_u8(entry);
      no_down.val[i] = vorrq_u8(vorrq_u8(is_upper.val[i], none.val[i]), caseless);
      frames.val[i] = vbicq_u8(entry, vdupq_n_u8(kUpperCaseFlag));
      shifts.val[i] = vbslq_u8(is_upper.val[i], vdupq_n_u8(kUpperShift), vdupq_n_u8(kLowerShift));
    }
    const std::uint64_t ups = mask_of(is_upper);
    const std::uint64_t downs = ~mask_of(no_down);
    const std::uint64_t dropped = mask_of(none);
    const std::uint64_t shifted = needs_shift(ups, downs, carry);
    shifts_punched += std::popcount(shifted);
    if ((dropped | shifted) == 0) {
      vst1q_u8_x4(out, frames);
      out += kBlock;
      continue;
    }
    if (dropped == 0) {
      // Text as it usually is: a frame for every byte, a shift before some.
      for (unsigned i = 0; i < 4; ++i) {
        const std::uint64_t here = shifted >> (16 * i);
        out = expand(vget_low_u8(frames.val[i]), vget_low_u8(shifts.val[i]), here, out);
        out = expand(vget_high_u8(frames.val[i]), vget_high_u8(shifts.val[i]), here >> 8, out);
      }
      continue;
    }
    // Each byte's shift, if any, then its frame, if any, side by side: zip
    // lays out the pairs of bytes 0-7 of a register, then of bytes 8-15.
    for (std::size_t half = 0; half < 2; ++half) {
      uint8x16x4_t pairs;
      for (std::size_t j = 0; j < 2; ++j) {
        const std::size_t i = 2 * half + j;
        const uint8x16_t shifts_wanted = vandq_u8(shifts.val[i], bytes_of(shifted >> (16 * i)));
        const uint8x16x2_t zipped = vzipq_u8(shifts_wanted, frames.val[i]);
        pairs.val[2 * j] = zipped.val[0];
        pairs.val[2 * j + 1] = zipped.val[1];
      }
      out = compact_nonzero(pairs, out);
    }
  }
  state = carry != 0 ? Case::kUpper : Case::kLower;
  shift_frames += shifts_punched;
  return encode_plain(text.subspan(at), state, out, shift_frames);
}

}  // namespace tapewise

#endif  // TAPEWISE_HAVE_NEON
