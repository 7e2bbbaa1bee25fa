// The run loop's words with AVX2: the masks of a block from movemasks,
// eight words at once from two byte shuffles, and the byte gathers of the
// block-at-a-time path (scatter.h) from a shuffle for every eight frames.
#include "listing/kernels.h"

#if TAPEWISE_HAVE_AVX2

#include <immintrin.h>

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

// For each 16-byte half of a register, two words: the six frames put in
// both bytes of 16-bit lanes 0-2 and 4-6, lanes 3 and 7 left empty for the
// separators.
constexpr auto kWordLanes = [] {
  std::array<unsigned char, 32> index{};
  for (unsigned half = 0; half < 2; ++half) {
    for (unsigned lane = 0; lane < 8; ++lane) {
      const unsigned frame = 6 * half + 3 * (lane / 4) + lane % 4;
      const unsigned char pick = lane % 4 == 3 ? 0x80 : static_cast<unsigned char>(frame % 16);
      index[16 * half + 2 * lane] = pick;
      index[16 * half + 2 * lane + 1] = pick;
    }
  }
  return index;
}();
static_assert(kWordLanes[16] == 6, "the second half's frames come from the same 16 bytes");

// What the byte gathers of a block of short runs are made of (packing.h).
struct Avx2Bytes {
  using Register = __m128i;
  TAPEWISE_TARGET_AVX2 static Register load8(const unsigned char* bytes) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
  }
  TAPEWISE_TARGET_AVX2 static Register high8(Register r) { return _mm_unpackhi_epi64(r, r); }
  TAPEWISE_TARGET_AVX2 static Register frames_of(std::uint64_t mask, unsigned at) {
    const __m128i halves =
        _mm_shuffle_epi8(_mm_set1_epi16(static_cast<short>(mask >> at)),
                         _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
    const __m128i bits =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(runs::kBitOfFrame.data()));
    return _mm_cmpeq_epi8(_mm_and_si128(halves, bits), bits);
  }
  TAPEWISE_TARGET_AVX2 static Register kinds_of(Register ends, Register dots, Register wholes) {
    using runs::Tokens;
    return _mm_add_epi8(_mm_and_si128(ends, _mm_set1_epi8(Tokens::kAfterLineEnd)),
                        _mm_or_si128(_mm_and_si128(dots, _mm_set1_epi8(Tokens::kDot)),
                                     _mm_and_si128(wholes, _mm_set1_epi8(Tokens::kWord))));
  }
  TAPEWISE_TARGET_AVX2 static void shuffle8(Register r, const unsigned char* places,
                                            unsigned char* out) {
    const __m128i order = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(places));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(r, order));
  }
};

// Blocks of frames like random bytes are taken a block at a time, with
// Packing's gathers.
struct Avx2Words : runs::Packing<Avx2Bytes> {
  // Two loads of 16 frames, 12 apart.
  static constexpr std::size_t kReads = 12 + 16;
  static constexpr bool kStoresPastWords = true;

  // 16 frames a load: where the tape is 16-byte aligned, as malloc leaves
  // it, none crosses a cache line; loads of 32 were no faster.
  TAPEWISE_TARGET_AVX2 static runs::Masks masks(const unsigned char* block) {
    std::uint64_t bit7 = 0;
    std::uint64_t bit6 = 0;
    for (unsigned i = 0; i < runs::kBlock; i += 16) {
      const __m128i frames = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
      bit7 |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(frames))} << i;
      // Each byte's bit 6 in its bit 7, by a shift of 16-bit lanes.
      bit6 |=
          std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_slli_epi16(frames, 1)))}
          << i;
    }
    return runs::masks_of_bits(bit7, bit6);
  }

  // Eight words from 24 frames: each load of 16 put into both halves of a
  // register, which the shuffle spreads into two words a half.
  TAPEWISE_TARGET_AVX2 static void eight(const unsigned char* frames, std::size_t ending,
                                         unsigned char* out) {
    const __m256i lanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kWordLanes.data()));
    for (std::size_t part = 0; part < 2; ++part) {
      const __m256i bytes = _mm256_broadcastsi128_si256(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames + 12 * part)));
      const __m256i spread = _mm256_shuffle_epi8(bytes, lanes);
      const __m256i first =
          _mm256_and_si256(_mm256_srli_epi16(spread, 3),
                           _mm256_set1_epi64x(static_cast<long long>(runs::kFirstDigits)));
      const __m256i second =
          _mm256_and_si256(spread, _mm256_set1_epi64x(static_cast<long long>(runs::kSecondDigits)));
      const __m256i blanks = _mm256_loadu_si256(
          reinterpret_cast<const __m256i*>(runs::blanks_for(ending) + 32 * part));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * part),
                          _mm256_or_si256(_mm256_or_si256(first, second), blanks));
    }
  }
};
static_assert(runs::ScatteringWords<Avx2Words> && !runs::BitGatheringWords<Avx2Words>);

}  // namespace

TAPEWISE_TARGET_AVX2 __attribute__((flatten)) void list_avx2(ListState& state,
                                                             std::span<const unsigned char> tape,
                                                             Output& out) {
  runs::list_words<Avx2Words>(state, tape, out);
}

}  // namespace tapewise

#endif  // TAPEWISE_HAVE_AVX2
