// The run loop's words with AVX-512: the masks of a block from one load,
// eight words at once from one vpermb, and the bit and byte gathers of the
// block-at-a-time path (scatter.h) from BMI2 and vpcompressb.
#include "listing/kernels.h"

#if TAPEWISE_HAVE_AVX512

// g++ 12 takes the undefined register that its unmasked AVX-512 intrinsics
// start from for a read of an uninitialised variable.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "listing/block_masks.h"
#include "listing/run_loop.h"
#include "listing/scatter.h"
#include "listing/word_format.h"
#include "listing/words.h"

namespace tapewise {

namespace {

TAPEWISE_TARGET_AVX512 inline __m512i splat(unsigned char byte) {
  return _mm512_set1_epi8(static_cast<char>(byte));
}

// Eight words from 24 frames: each frame put in both bytes of a 16-bit
// lane, three lanes a word, the fourth left for the separator.
constexpr auto kWordLanes = [] {
  std::array<unsigned char, 64> index{};
  for (std::size_t lane = 0; lane < 32; ++lane) {
    const auto frame = static_cast<unsigned char>(lane % 4 == 3 ? 0 : 3 * (lane / 4) + lane % 4);
    index[2 * lane] = frame;
    index[2 * lane + 1] = frame;
  }
  return index;
}();

struct Avx512Words {
  // A masked load reads the 24 frames and no more.
  static constexpr std::size_t kReads = runs::kWordsAtOnce * runs::kWordFrames;
  static constexpr bool kStoresPastWords = true;

  TAPEWISE_TARGET_AVX512 static runs::Masks masks(const unsigned char* block) {
    const __m512i frames = _mm512_loadu_si512(block);
    return runs::masks_of_bits(_mm512_movepi8_mask(frames),
                               _mm512_test_epi8_mask(frames, splat(0x40)));
  }

  TAPEWISE_TARGET_AVX512 static void eight(const unsigned char* frames, std::size_t ending,
                                           unsigned char* out) {
    const __m512i bytes = _mm512_maskz_loadu_epi8((__mmask64{1} << kReads) - 1, frames);
    const __m512i spread = _mm512_permutexvar_epi8(_mm512_loadu_si512(kWordLanes.data()), bytes);
    // Bits 3-5 of each frame into its first byte, bits 0-2 into its second.
    const __m512i digits = _mm512_ternarylogic_epi64(
        _mm512_set1_epi64(static_cast<long long>(runs::kFirstDigits)), _mm512_srli_epi16(spread, 3),
        spread, 0xCA);  // first ? (spread >> 3) : spread
    const __m512i blanks = _mm512_loadu_si512(runs::blanks_for(ending));
    const __m512i words = _mm512_ternarylogic_epi64(
        digits, _mm512_set1_epi64(static_cast<long long>(runs::kFirstDigits | runs::kSecondDigits)),
        blanks, 0xEA);  // digits & mask | blanks
    _mm512_storeu_si512(out, words);
  }

  // Blocks of frames like random bytes are taken a block at a time.
  TAPEWISE_TARGET_AVX512 static std::uint64_t pext(std::uint64_t bits, std::uint64_t mask) {
    return _pext_u64(bits, mask);
  }
  TAPEWISE_TARGET_AVX512 static std::uint64_t pdep(std::uint64_t bits, std::uint64_t mask) {
    return _pdep_u64(bits, mask);
  }
  TAPEWISE_TARGET_AVX512 static void gather(const unsigned char* block, std::uint64_t mask,
                                            unsigned char* out) {
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(mask, _mm512_loadu_si512(block)));
  }
  // Each token's index: kAfterLineEnd where a line ends before the frame,
  // plus its kind, kDot for a dot or kWord for the end of a word.
  TAPEWISE_TARGET_AVX512 static void kinds(std::uint64_t ends, std::uint64_t dots,
                                           std::uint64_t wholes, std::uint64_t seen,
                                           unsigned char* out) {
    using runs::Tokens;
    const __m512i kind =
        _mm512_add_epi8(_mm512_maskz_mov_epi8(ends, splat(Tokens::kAfterLineEnd)),
                        _mm512_or_si512(_mm512_maskz_mov_epi8(dots, splat(Tokens::kDot)),
                                        _mm512_maskz_mov_epi8(wholes, splat(Tokens::kWord))));
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(seen, kind));
  }
};
static_assert(runs::BitGatheringWords<Avx512Words>);

}  // namespace

TAPEWISE_TARGET_AVX512 __attribute__((flatten)) void list_avx512(
    ListState& state, std::span<const unsigned char> tape, Output& out) {
  runs::list_words<Avx512Words>(state, tape, out);
}

}  // namespace tapewise

#endif  // TAPEWISE_HAVE_AVX512
