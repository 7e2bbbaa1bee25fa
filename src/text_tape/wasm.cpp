// Text to tape and tape to text with WebAssembly's 128-bit SIMD: the block
// loops (block_loop.h) over four registers of 16 bytes.
//
// WebAssembly's one lookup, swizzle, reads a table of 16 bytes and gives 0
// for an index past it, so a table of 64 is looked up as four parts and a
// table of 128 as eight (see LookupTable). The masks of a block come from
// bitmask, 16 bytes at a time. Bytes are squeezed out or shift frames put
// in with a swizzle from a small table for every eight bytes.
#include "text_tape/kernels.h"

#if TAPEWISE_HAVE_WASM_SIMD

#include <wasm_simd128.h>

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
using block::kGatherSecond;
using block::kUpperCaseFlag;

namespace {

constexpr std::size_t kLanes = 16;

// 64 bytes in four registers: byte i of the block is byte i % 16 of
// register i / 16.
using Block = std::array<v128_t, block::kBlock / kLanes>;

inline v128_t splat(unsigned char byte) { return wasm_u8x16_splat(byte); }

// One bit for each of 64 bytes, bit 7 of byte i of the block as bit i.
// bitmask gathers bit 7 of the 16 bytes of a register, byte j as bit j:
// lanes are numbered as bytes lie in memory, WebAssembly being
// little-endian everywhere.
inline std::uint64_t mask_of(const Block& bytes) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    mask |= std::uint64_t{wasm_i8x16_bitmask(bytes[i])} << (kLanes * i);
  }
  return mask;
}

// One byte of all ones for each set bit of mask, 0 for each clear one,
// byte i of the block for bit i. Register i takes bytes 2i and 2i + 1 of
// the mask, the first copied to its bytes 0-7 and the second to 8-15, and
// byte j keeps bit j % 8 of its copy: for 0x0102, bytes 0 and 9 of
// register 0 come out all ones.
inline Block bytes_of(std::uint64_t mask) {
  const v128_t both = wasm_u64x2_splat(mask);
  const Block spread = {
      wasm_i8x16_shuffle(both, both, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1),
      wasm_i8x16_shuffle(both, both, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3),
      wasm_i8x16_shuffle(both, both, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5),
      wasm_i8x16_shuffle(both, both, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7)};
  const v128_t bit = wasm_u64x2_splat(0x8040201008040201);
  Block bytes;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = wasm_i8x16_eq(wasm_v128_and(spread[i], bit), bit);
  }
  return bytes;
}

// A table of 16 * N bytes in N registers of 16, for lookups of 16 bytes at
// once.
//
// swizzle gives 0 for an index of 16 or more, so part k is asked for the
// index less 16 * k and the answers are OR'd: an index below 16 * N falls
// in 0-15 for its own part alone, and every other part sees 16 or more, or
// an index that wrapped below 0 to 0xF0 or more, and gives 0. Byte "e",
// 0x65, in the encoder's table of 128:
//
//   part 6   0x65 - 0x60 = 0x05   entry 5 of the part: 16 * 6 + 5 = 0x65
//   part 7   0x65 - 0x70 = 0xF5   0
//   part 5   0x65 - 0x50 = 0x15   0, and parts 0-4 see more still
//
// An index of 0x80 or more is 0x10 or more for part 7 too, so it gives 0
// from the table of 128.
template <std::size_t N>
struct LookupTable {
  std::array<v128_t, N> part;
  explicit LookupTable(const std::array<unsigned char, kLanes * N>& bytes) {
    for (std::size_t k = 0; k < N; ++k) part[k] = wasm_v128_load(bytes.data() + kLanes * k);
  }
  v128_t operator[](v128_t index) const {
    v128_t found = wasm_i8x16_swizzle(part[0], index);
    for (std::size_t k = 1; k < N; ++k) {
      const auto first = static_cast<unsigned char>(kLanes * k);
      found = wasm_v128_or(found, wasm_i8x16_swizzle(part[k], wasm_i8x16_sub(index, splat(first))));
    }
    return found;
  }
};
static_assert(kFrames[0x65] == 0xB5, "\"e\", looked up above, is code 065, punched as 0xB5");

// Writes the bytes of x whose bit is set in the low 16 bits of keep, in
// order, and returns the end; stores up to 8 bytes past it. One swizzle
// gathers the kept bytes of each group of eight to the front of its half:
// for keep 0b0000'0010'0000'0101, the low half takes bytes 0 and 2 and the
// high half byte 9.
static_assert(kWasmOverStore >= 8);
static_assert(kGather[0b101] == 0x0200 && kGatherSecond[0b10] == 0x09,
              "the gathers of the example above");
inline unsigned char* compact_register(v128_t x, std::uint64_t keep, unsigned char* out) {
  const unsigned low = keep & 0xFF;
  const unsigned high = keep >> 8 & 0xFF;
  const v128_t packed = wasm_i8x16_swizzle(x, wasm_u64x2_make(kGather[low], kGatherSecond[high]));
  wasm_v128_store64_lane(out, packed, 0);
  out += std::popcount(low);
  wasm_v128_store64_lane(out, packed, 1);
  return out + std::popcount(high);
}

// Writes the 8 frames in bytes 0-7 of frames_and_shifts, each after its
// shift from byte 8 + i where bit i of shifted is set, and returns the end:
// one 16-byte store that keeps at least 8, so it stores up to 8 bytes past
// it.
inline unsigned char* expand_eight(v128_t frames_and_shifts, std::uint64_t shifted,
                                   unsigned char* out) {
  const unsigned mask = shifted & 0xFF;
  wasm_v128_store(out, wasm_i8x16_swizzle(frames_and_shifts, wasm_v128_load(kExpand[mask].data())));
  return out + 8 + std::popcount(mask);
}
static_assert(sizeof(kExpand[0]) == kLanes, "a row of kExpand is one register's shuffle");

struct WasmOps {
  using Block = tapewise::Block;

  static Block load(const unsigned char* from) {
    Block bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = wasm_v128_load(from + kLanes * i);
    return bytes;
  }
  static void store(const Block& bytes, unsigned char* out) {
    for (std::size_t i = 0; i < bytes.size(); ++i) wasm_v128_store(out + kLanes * i, bytes[i]);
  }
  static std::uint64_t mask(const Block& bytes) { return mask_of(bytes); }
  static std::uint64_t equal(const Block& bytes, unsigned char byte) {
    Block same;
    for (std::size_t i = 0; i < bytes.size(); ++i) same[i] = wasm_i8x16_eq(bytes[i], splat(byte));
    return mask_of(same);
  }
  static std::uint64_t nonzero(const Block& bytes) { return ~equal(bytes, 0); }
  static unsigned char* compact(const Block& bytes, std::uint64_t keep, unsigned char* out) {
    if (keep == ~std::uint64_t{0}) {
      store(bytes, out);
      return out + block::kBlock;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      out = compact_register(bytes[i], keep >> (kLanes * i), out);
    }
    return out;
  }
  static unsigned char* compact_nonzero(const Block& bytes, unsigned char* out) {
    return compact(bytes, nonzero(bytes), out);
  }

  struct CharacterTables {
    LookupTable<4> lower_of{kCharacters[0]};
    LookupTable<4> upper_of{kCharacters[1]};
    Block entries(const Block& frames, std::uint64_t in_upper) const {
      const Block in_upper_bytes = bytes_of(in_upper);
      Block entries;
      for (std::size_t i = 0; i < frames.size(); ++i) {
        // swizzle reads the whole byte, so the code is masked out first.
        const v128_t code = wasm_v128_and(frames[i], splat(kCodeMask));
        entries[i] = wasm_v128_bitselect(upper_of[code], lower_of[code], in_upper_bytes[i]);
      }
      return entries;
    }
  };

  static block::Decoded<Block> decoded(const Block& frames, const Block& entries) {
    Block characters;
    Block left_out;  // bit 7 set where the frame gives no character
    for (std::size_t i = 0; i < frames.size(); ++i) {
      characters[i] = wasm_v128_and(entries[i], splat(0x7F));
      // A shift, a frame whose parity hole is wrong or that has bit 6
      // punched, or a code with no character in this case: whatever its
      // character is, compaction leaves it out. A 16-bit lane shifted left
      // by one has each byte's bit 6 in its bit 7, in one instruction (the
      // compiler makes a byte added to itself a shift of bytes, which
      // engines build of several).
      left_out[i] = wasm_v128_or(
          wasm_v128_or(wasm_v128_xor(entries[i], frames[i]), wasm_i16x8_shl(frames[i], 1)),
          wasm_i8x16_eq(characters[i], wasm_i64x2_const_splat(0)));
    }
    return {.characters = characters, .kept = ~mask_of(left_out)};
  }

  static void count_dropped(const Block& frames, const Block& entries, std::uint64_t dropped,
                            DecodeTally& tally) {
    Block wrong_hole;
    Block bit6;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      wrong_hole[i] = wasm_v128_xor(entries[i], frames[i]);
      bit6[i] = wasm_i16x8_shl(frames[i], 1);
    }
    add_dropped(tally, dropped, equal(frames, 0), mask_of(wrong_hole), mask_of(bit6));
  }

  struct FrameTable {
    LookupTable<8> frame_of{kFrames};
    block::Encoded<Block> encode(const Block& bytes) const {
      block::Encoded<Block> encoded;
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        const v128_t byte = bytes[i];
        const v128_t entry = frame_of[byte];
        const v128_t caseless = wasm_v128_or(
            wasm_v128_or(wasm_i8x16_eq(byte, splat(' ')), wasm_i8x16_eq(byte, splat('\t'))),
            wasm_i8x16_eq(byte, splat('\n')));
        encoded.upper[i] =
            wasm_i8x16_eq(wasm_v128_and(entry, splat(kUpperCaseFlag)), splat(kUpperCaseFlag));
        encoded.none[i] = wasm_i8x16_eq(entry, wasm_i64x2_const_splat(0));
        encoded.not_lower[i] =
            wasm_v128_or(wasm_v128_or(encoded.upper[i], encoded.none[i]), caseless);
        encoded.frames[i] = wasm_v128_andnot(entry, splat(kUpperCaseFlag));
        encoded.shifts[i] =
            wasm_v128_bitselect(splat(kUpperShift), splat(kLowerShift), encoded.upper[i]);
      }
      return encoded;
    }
  };

  // Each half of a register's frames goes with its shifts, frames in bytes
  // 0-7 and shifts in 8-15, as expand_eight takes them.
  static unsigned char* expand(const Block& frames, const Block& shifts, std::uint64_t shifted,
                               unsigned char* out) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const std::uint64_t here = shifted >> (kLanes * i);
      out = expand_eight(wasm_i64x2_shuffle(frames[i], shifts[i], 0, 2), here, out);
      out = expand_eight(wasm_i64x2_shuffle(frames[i], shifts[i], 1, 3), here >> 8, out);
    }
    return out;
  }
  static Block where(const Block& bytes, std::uint64_t mask) {
    const Block wanted = bytes_of(mask);
    Block kept;
    for (std::size_t i = 0; i < bytes.size(); ++i) kept[i] = wasm_v128_and(bytes[i], wanted[i]);
    return kept;
  }
  // The pairs of bytes 0-7 of a register, then of bytes 8-15.
  static Block interleave(const Block& first, const Block& second, std::size_t half) {
    Block pairs;
    for (std::size_t j = 0; j < 2; ++j) {
      const std::size_t i = 2 * half + j;
      pairs[2 * j] = wasm_i8x16_shuffle(first[i], second[i], 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5,
                                        21, 6, 22, 7, 23);
      pairs[2 * j + 1] = wasm_i8x16_shuffle(first[i], second[i], 8, 24, 9, 25, 10, 26, 11, 27, 12,
                                            28, 13, 29, 14, 30, 15, 31);
    }
    return pairs;
  }
};
static_assert(block::BlockOps<WasmOps>);

}  // namespace

unsigned char* decode_wasm(std::span<const unsigned char> tape, Case& state, unsigned char* out,
                           DecodeTally& tally) {
  return block::decode_blocks<WasmOps>(tape, state, out, tally);
}

unsigned char* encode_wasm(std::span<const unsigned char> text, Case& state, unsigned char* out,
                           std::uint64_t& shift_frames) {
  return block::encode_blocks<WasmOps>(text, state, out, shift_frames);
}

}  // namespace tapewise

#endif  // TAPEWISE_HAVE_WASM_SIMD
