// The run loop's words with AVX2: the masks of a block from movemasks,
// eight words at once from two byte shuffles, and the byte gathers of the
// block-at-a-time path (scatter.h) from a shuffle for every eight frames.
#include "listing/kernels.h"

#if TAPEWISE_HAVE_AVX2

#include <immintrin.h>

#include <array>
#include <bit>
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

// Frames at to at + 15 of a mask, a byte each: all ones where set.
TAPEWISE_TARGET_AVX2 inline __m128i frames_of(std::uint64_t mask, unsigned at) {
  const __m128i halves =
      _mm_shuffle_epi8(_mm_set1_epi16(static_cast<short>(mask >> at)),
                       _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
  const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(runs::kBitOfFrame.data()));
  return _mm_cmpeq_epi8(_mm_and_si128(halves, bits), bits);
}

// Stores at out the bytes of eight (the low half) that byte mask marks, in
// turn, then others up to eight; returns how many it marks.
TAPEWISE_TARGET_AVX2 inline std::size_t pack(__m128i eight, unsigned mask, unsigned char* out) {
  const __m128i places =
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(runs::kPacking[mask].data()));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(eight, places));
  return static_cast<std::size_t>(std::popcount(mask));
}

struct Avx2Words {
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

  // Blocks of frames like random bytes are taken a block at a time, eight
  // frames a shuffle.
  TAPEWISE_TARGET_AVX2 static void gather(const unsigned char* block, std::uint64_t mask,
                                          unsigned char* out) {
    for (unsigned at = 0; at < runs::kBlock; at += 8) {
      out += pack(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(block + at)), mask >> at & 0xFF,
                  out);
    }
  }
  // Each token's index: kAfterLineEnd where a line ends before the frame,
  // plus its kind, kDot for a dot or kWord for the end of a word.
  TAPEWISE_TARGET_AVX2 static void kinds(std::uint64_t ends, std::uint64_t dots,
                                         std::uint64_t wholes, std::uint64_t seen,
                                         unsigned char* out) {
    using runs::Tokens;
    for (unsigned at = 0; at < runs::kBlock; at += 16) {
      const __m128i kind = _mm_add_epi8(
          _mm_and_si128(frames_of(ends, at), _mm_set1_epi8(Tokens::kAfterLineEnd)),
          _mm_or_si128(_mm_and_si128(frames_of(dots, at), _mm_set1_epi8(Tokens::kDot)),
                       _mm_and_si128(frames_of(wholes, at), _mm_set1_epi8(Tokens::kWord))));
      out += pack(kind, seen >> at & 0xFF, out);
      out += pack(_mm_unpackhi_epi64(kind, kind), seen >> (at + 8) & 0xFF, out);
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
