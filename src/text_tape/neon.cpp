// Text to tape and tape to text with NEON: the block loops (block_loop.h)
// over four registers of 16 bytes.
//
// NEON's tbl instruction with four registers (vqtbl4q_u8) looks up 16
// bytes in a table of 64 at once, so each of the decoder's code tables is
// one lookup and the encoder's table of 128 two (the second with tbx, which
// leaves the bytes its table does not cover). The masks of a block, which
// NEON has no movemask for, are gathered by weighting each byte of a
// comparison with its bit and adding neighbours pairwise. Bytes are
// squeezed out or shift frames put in with a tbl from a small table for
// every eight bytes.
#include "text_tape/kernels.h"

#if TAPEWISE_HAVE_NEON

#include <arm_neon.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "text_tape/block_loop.h"
#include "text_tape/block_ops.h"
#include "text_tape/block_tables.h"
#include "text_tape/decoder.h"
#include "text_tape/tapecode.h"

namespace tapewise {

using block::kCharacters;
using block::kExpand;
using block::kFrames;
using block::kGather;
using block::kUpperCaseFlag;

namespace {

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
inline unsigned char* compact_register(uint8x16_t x, std::uint64_t keep, unsigned char* out) {
  const unsigned low = keep & 0xFF;
  const unsigned high = keep >> 8 & 0xFF;
  vst1_u8(out, vtbl1_u8(vget_low_u8(x), vcreate_u8(kGather[low])));
  out += std::popcount(low);
  vst1_u8(out, vtbl1_u8(vget_high_u8(x), vcreate_u8(kGather[high])));
  return out + std::popcount(high);
}

// Writes the 8 frames, each after its shift where its bit is set in
// shifted, and returns the end: one 16-byte store that keeps at least 8,
// so it stores up to 8 bytes past it.
inline unsigned char* expand_eight(uint8x8_t frames, uint8x8_t shifts, std::uint64_t shifted,
                                   unsigned char* out) {
  const unsigned mask = shifted & 0xFF;
  vst1q_u8(out, vqtbl1q_u8(vcombine_u8(frames, shifts), vld1q_u8(kExpand[mask].data())));
  return out + 8 + std::popcount(mask);
}

struct NeonOps {
  // Byte i of the block is byte i % 16 of val[i / 16].
  using Block = uint8x16x4_t;

  static Block load(const unsigned char* from) { return vld1q_u8_x4(from); }
  static void store(const Block& bytes, unsigned char* out) { vst1q_u8_x4(out, bytes); }
  static std::uint64_t mask(const Block& bytes) { return mask_of(bytes); }
  static std::uint64_t equal(const Block& bytes, unsigned char byte) {
    const uint8x16_t splat = vdupq_n_u8(byte);
    return mask_of({{vceqq_u8(bytes.val[0], splat), vceqq_u8(bytes.val[1], splat),
                     vceqq_u8(bytes.val[2], splat), vceqq_u8(bytes.val[3], splat)}});
  }
  static std::uint64_t nonzero(const Block& bytes) {
    return mask_of({{vtstq_u8(bytes.val[0], bytes.val[0]), vtstq_u8(bytes.val[1], bytes.val[1]),
                     vtstq_u8(bytes.val[2], bytes.val[2]), vtstq_u8(bytes.val[3], bytes.val[3])}});
  }
  static unsigned char* compact(const Block& bytes, std::uint64_t keep, unsigned char* out) {
    if (keep == ~std::uint64_t{0}) {
      store(bytes, out);
      return out + block::kBlock;
    }
    for (unsigned i = 0; i < 4; ++i) out = compact_register(bytes.val[i], keep >> (16 * i), out);
    return out;
  }
  static unsigned char* compact_nonzero(const Block& bytes, unsigned char* out) {
    return compact(bytes, nonzero(bytes), out);
  }

  struct CharacterTables {
    uint8x16x4_t lower_of = vld1q_u8_x4(kCharacters[0].data());
    uint8x16x4_t upper_of = vld1q_u8_x4(kCharacters[1].data());
    Block entries(const Block& frames, std::uint64_t in_upper) const {
      Block entries;
      for (unsigned i = 0; i < 4; ++i) {
        // tbl reads the whole byte, so the code is masked out first.
        const uint8x16_t code = vandq_u8(frames.val[i], vdupq_n_u8(kCodeMask));
        entries.val[i] = vbslq_u8(bytes_of(in_upper >> (16 * i)), vqtbl4q_u8(upper_of, code),
                                  vqtbl4q_u8(lower_of, code));
      }
      return entries;
    }
  };

  static block::Decoded<Block> decoded(const Block& frames, const Block& entries) {
    Block characters;
    for (unsigned i = 0; i < 4; ++i) {
      // All ones where the parity hole is wrong or bit 6 is punched.
      const uint8x16_t bad =
          vtstq_u8(vorrq_u8(veorq_u8(entries.val[i], frames.val[i]), vshlq_n_u8(frames.val[i], 1)),
                   vdupq_n_u8(kParityHole));
      characters.val[i] = vbicq_u8(vandq_u8(entries.val[i], vdupq_n_u8(0x7F)), bad);
    }
    return {.characters = characters, .kept = nonzero(characters)};
  }

  static void count_dropped(const Block& frames, const Block& entries, std::uint64_t dropped,
                            DecodeTally& tally) {
    Block blank;
    Block wrong_hole;
    Block bit6;
    for (unsigned i = 0; i < 4; ++i) {
      const uint8x16_t frame = frames.val[i];
      blank.val[i] = vceqzq_u8(frame);
      wrong_hole.val[i] = vtstq_u8(veorq_u8(entries.val[i], frame), vdupq_n_u8(kParityHole));
      bit6.val[i] = vtstq_u8(frame, vdupq_n_u8(kUnpunched));
    }
    add_dropped(tally, dropped, mask_of(blank), mask_of(wrong_hole), mask_of(bit6));
  }

  struct FrameTable {
    uint8x16x4_t low_half = vld1q_u8_x4(kFrames.data());
    uint8x16x4_t high_half = vld1q_u8_x4(kFrames.data() + 64);
    block::Encoded<Block> encode(const Block& bytes) const {
      block::Encoded<Block> encoded;
      for (unsigned i = 0; i < 4; ++i) {
        const uint8x16_t byte = bytes.val[i];
        // Bytes from 0x80 up are past both halves and have no code.
        const uint8x16_t entry =
            vqtbx4q_u8(vqtbl4q_u8(low_half, byte), high_half, vsubq_u8(byte, vdupq_n_u8(64)));
        const uint8x16_t caseless =
            vorrq_u8(vorrq_u8(vceqq_u8(byte, vdupq_n_u8(' ')), vceqq_u8(byte, vdupq_n_u8('\t'))),
                     vceqq_u8(byte, vdupq_n_u8('\n')));
        encoded.upper.val[i] = vtstq_u8(entry, vdupq_n_u8(kUpperCaseFlag));
        encoded.none.val[i] = vceqzq_u8(entry);
        encoded.not_lower.val[i] =
            vorrq_u8(vorrq_u8(encoded.upper.val[i], encoded.none.val[i]), caseless);
        encoded.frames.val[i] = vbicq_u8(entry, vdupq_n_u8(kUpperCaseFlag));
        encoded.shifts.val[i] =
            vbslq_u8(encoded.upper.val[i], vdupq_n_u8(kUpperShift), vdupq_n_u8(kLowerShift));
      }
      return encoded;
    }
  };

  static unsigned char* expand(const Block& frames, const Block& shifts, std::uint64_t shifted,
                               unsigned char* out) {
    for (unsigned i = 0; i < 4; ++i) {
      const std::uint64_t here = shifted >> (16 * i);
      out = expand_eight(vget_low_u8(frames.val[i]), vget_low_u8(shifts.val[i]), here, out);
      out = expand_eight(vget_high_u8(frames.val[i]), vget_high_u8(shifts.val[i]), here >> 8, out);
    }
    return out;
  }
  static Block where(const Block& bytes, std::uint64_t mask) {
    Block kept;
    for (unsigned i = 0; i < 4; ++i)
      kept.val[i] = vandq_u8(bytes.val[i], bytes_of(mask >> (16 * i)));
    return kept;
  }
  // zip lays out the pairs of bytes 0-7 of a register, then of bytes 8-15.
  static Block interleave(const Block& first, const Block& second, std::size_t half) {
    Block pairs;
    for (std::size_t j = 0; j < 2; ++j) {
      const uint8x16x2_t zipped = vzipq_u8(first.val[2 * half + j], second.val[2 * half + j]);
      pairs.val[2 * j] = zipped.val[0];
      pairs.val[2 * j + 1] = zipped.val[1];
    }
    return pairs;
  }
};
static_assert(block::BlockOps<NeonOps>);

}  // namespace

unsigned char* decode_neon(std::span<const unsigned char> tape, Case& state, unsigned char* out,
                           DecodeTally& tally) {
  return block::decode_blocks<NeonOps>(tape, state, out, tally);
}

unsigned char* encode_neon(std::span<const unsigned char> text, Case& state, unsigned char* out,
                           std::uint64_t& shift_frames) {
  return block::encode_blocks<NeonOps>(text, state, out, shift_frames);
}

}  // namespace tapewise

#endif  // TAPEWISE_HAVE_NEON
