// A block's words with AVX-512 VBMI, sixteen at a time: one masked load of
// 48 frames, which reads nothing past them, and one byte permutation that
// puts each word's three frames into a 32-bit lane, lowest frame first, as
// the AVX2 loop does for eight:
//
//   frames 9A 88 80 | 8A 9C AE ...  ->  lanes 0x009A8880, 0x008A9CAE, ...
//
// Then each lane's three groups of six bits close up: bits 0-5 stay, bits
// 8-13 move down 2, bits 16-21 down 4.
#include "program/kernels.h"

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

#include "targets/cpu_x86.h"

namespace tapewise {

namespace {

constexpr std::size_t kWordsAtOnce = 16;
constexpr std::size_t kFramesAtOnce = 3 * kWordsAtOnce;
constexpr std::uint64_t kFramesLoaded = (std::uint64_t{1} << kFramesAtOnce) - 1;

// Lane k takes frames 3k + 2, 3k + 1 and 3k, low byte first; its top byte
// takes frame 63, which the masked load leaves zero.
constexpr auto kWordFrames = [] {
  std::array<char, 64> index{};
  for (unsigned lane = 0; lane < kWordsAtOnce; ++lane) {
    for (unsigned byte = 0; byte < 4; ++byte) {
      index[4 * lane + byte] = static_cast<char>(byte == 3 ? 63 : 3 * lane + 2 - byte);
    }
  }
  return index;
}();
static_assert(kWordFrames[0] == 2 && kWordFrames[2] == 0 && kWordFrames[60] == 47,
              "each lane takes its word's frames last first");
static_assert(kFramesAtOnce < 63, "the top byte's frame 63 is never loaded");

// A lane's sum holds 2^14 words of 18 bits before it could overflow.
constexpr std::size_t kRoundsPerSum = 1 << 14;

}  // namespace

TAPEWISE_TARGET_AVX512 std::size_t program_words_avx512(const unsigned char* frames,
                                                        std::size_t available, std::uint32_t* out,
                                                        std::size_t words, std::uint64_t& sum) {
  const __m512i pick = _mm512_loadu_si512(kWordFrames.data());
  const __m512i low = _mm512_set1_epi32(0x3F);
  const __m512i middle = _mm512_set1_epi32(0xFC0);
  const __m512i high = _mm512_set1_epi32(0x3F000);
  std::size_t w = 0;
  bool binary = true;
  while (binary && w + kWordsAtOnce <= words) {
    __m512i lanes = _mm512_setzero_si512();
    for (std::size_t round = 0; round < kRoundsPerSum && w + kWordsAtOnce <= words;
         ++round, w += kWordsAtOnce) {
      const __m512i loaded = _mm512_maskz_loadu_epi8(kFramesLoaded, frames + 3 * w);
      if (_mm512_movepi8_mask(loaded) != kFramesLoaded) {
        binary = false;
        break;
      }
      const __m512i spread = _mm512_permutexvar_epi8(pick, loaded);
      // (spread & low) | ((spread >> 2) & middle) | ((spread >> 4) & high)
      const __m512i word =
          _mm512_or_si512(_mm512_and_si512(spread, low),
                          _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(spread, 2), middle),
                                          _mm512_and_si512(_mm512_srli_epi32(spread, 4), high)));
      _mm512_storeu_si512(out + w, word);
      lanes = _mm512_add_epi32(lanes, word);
    }
    alignas(64) std::array<std::uint32_t, kWordsAtOnce> lane_sums{};
    _mm512_store_si512(lane_sums.data(), lanes);
    for (const std::uint32_t lane_sum : lane_sums) sum += lane_sum;
  }
  return w + program_words_plain(frames + 3 * w, available - 3 * w, out + w, words - w, sum);
}

}  // namespace tapewise

#endif  // TAPEWISE_HAVE_AVX512
