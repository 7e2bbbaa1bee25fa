// The run loop's words with WebAssembly SIMD: the masks of a block from
// bitmasks, eight words at once from four byte swizzles, and the byte
// gathers of the block-at-a-time path (scatter.h) from a swizzle for
// every eight frames.
#include "listing/kernels.h"

#if TAPEWISE_HAVE_WASM_SIMD

#include <wasm_simd128.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "listing/block_masks.h"
#include "listing/packing.h"
#include "listing/run_loop.h"
#include "listing/scatter.h"
#include "listing/word_format.h"
#include "listing/words.h"

namespace tapewise {

namespace {

// Two words of a register from six frames of 16 loaded: the frames put in
// both bytes of 16-bit lanes 0-2 and 4-6, lanes 3 and 7 left empty (an
// index past 15 gives 0) for the separators. One swizzle takes frames 0-5
// and the other frames 6-11: for the second, lane 4 is frame 9.
constexpr auto kWordLanes = [] {
  std::array<std::array<unsigned char, 16>, 2> index{};
  for (unsigned half = 0; half < 2; ++half) {
    for (unsigned lane = 0; lane < 8; ++lane) {
      const unsigned frame = 6 * half + 3 * (lane / 4) + lane % 4;
      const unsigned char pick = lane % 4 == 3 ? 0x80 : static_cast<unsigned char>(frame);
      index[half][2 * lane] = pick;
      index[half][2 * lane + 1] = pick;
    }
  }
  return index;
}();
static_assert(kWordLanes[1][8] == 9 && kWordLanes[1][6] == 0x80);

// What the byte gathers of a block of short runs are made of (packing.h).
struct WasmBytes {
  using Register = v128_t;
  static Register load8(const unsigned char* bytes) { return wasm_v128_load64_zero(bytes); }
  static Register high8(Register r) {
    return wasm_i8x16_shuffle(r, r, 8, 9, 10, 11, 12, 13, 14, 15, 8, 9, 10, 11, 12, 13, 14, 15);
  }
  static Register frames_of(std::uint64_t mask, unsigned at) {
    const v128_t halves =
        wasm_i8x16_swizzle(wasm_i16x8_splat(static_cast<std::int16_t>(mask >> at)),
                           wasm_i8x16_make(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
    const v128_t bits = wasm_v128_load(runs::kBitOfFrame.data());
    return wasm_i8x16_eq(wasm_v128_and(halves, bits), bits);
  }
  static Register kinds_of(Register ends, Register dots, Register wholes) {
    using runs::Tokens;
    return wasm_i8x16_add(wasm_v128_and(ends, wasm_i8x16_splat(Tokens::kAfterLineEnd)),
                          wasm_v128_or(wasm_v128_and(dots, wasm_i8x16_splat(Tokens::kDot)),
                                       wasm_v128_and(wholes, wasm_i8x16_splat(Tokens::kWord))));
  }
  static void shuffle8(Register r, const unsigned char* places, unsigned char* out) {
    wasm_v128_store64_lane(out, wasm_i8x16_swizzle(r, wasm_v128_load64_zero(places)), 0);
  }
};

// Blocks of frames like random bytes are taken a block at a time, with
// Packing's gathers.
struct WasmWords : runs::Packing<WasmBytes> {
  // Two loads of 16 frames, 12 apart.
  static constexpr std::size_t kReads = 12 + 16;
  static constexpr bool kStoresPastWords = true;

  static runs::Masks masks(const unsigned char* block) {
    std::uint64_t bit7 = 0;
    std::uint64_t bit6 = 0;
    for (unsigned i = 0; i < runs::kBlock; i += 16) {
      const v128_t frames = wasm_v128_load(block + i);
      bit7 |= std::uint64_t{wasm_i8x16_bitmask(frames)} << i;
      // Each byte's bit 6 in its bit 7 by a shift of 16-bit lanes, one
      // instruction (the compiler makes a byte added to itself a shift of
      // bytes, which engines build of several).
      bit6 |= std::uint64_t{wasm_i8x16_bitmask(wasm_i16x8_shl(frames, 1))} << i;
    }
    return runs::masks_of_bits(bit7, bit6);
  }

  // Eight words from 24 frames: two loads of 16, each spread into two
  // registers of two words, which keep bits 3-5 of each frame, shifted
  // down, in the lane's first byte and bits 0-2 in its second.
  static void eight(const unsigned char* frames, std::size_t ending, unsigned char* out) {
    const v128_t first_digits = wasm_u64x2_splat(runs::kFirstDigits);
    const v128_t second_digits = wasm_u64x2_splat(runs::kSecondDigits);
    const unsigned char* blanks = runs::blanks_for(ending);
    for (std::size_t part = 0; part < 2; ++part) {
      const v128_t bytes = wasm_v128_load(frames + 12 * part);
      for (std::size_t half = 0; half < 2; ++half) {
        const v128_t spread = wasm_i8x16_swizzle(bytes, wasm_v128_load(kWordLanes[half].data()));
        const v128_t digits = wasm_v128_or(wasm_v128_and(wasm_u16x8_shr(spread, 3), first_digits),
                                           wasm_v128_and(spread, second_digits));
        const std::size_t at = 32 * part + 16 * half;
        wasm_v128_store(out + at, wasm_v128_or(digits, wasm_v128_load(blanks + at)));
      }
    }
  }
};
static_assert(runs::ScatteringWords<WasmWords> && !runs::BitGatheringWords<WasmWords>);

}  // namespace

void list_wasm(ListState& state, std::span<const unsigned char> tape, Output& out) {
  runs::list_words<WasmWords>(state, tape, out);
}

}  // namespace tapewise

#endif  // TAPEWISE_HAVE_WASM_SIMD
