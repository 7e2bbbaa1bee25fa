// A block's words with AVX2, eight at a time: two 16-byte loads 12 bytes
// apart, each holding four words' frames, and one byte shuffle that puts
// each word's three frames into a 32-bit lane, lowest frame first:
//
//   frames 9A 88 80 | 8A 9C AE ...  ->  lanes 00809A88... as 0x9A8880, 0x8A9CAE, ...
//
// Then each lane's three groups of six bits close up: bits 0-5 stay, bits
// 8-13 move down 2, bits 16-21 down 4.
#include "program/kernels.h"

#if TAPEWISE_HAVE_AVX2

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "targets/cpu_x86.h"

namespace tapewise {

namespace {

// For each 16-byte half: lane k takes frames 3k + 2, 3k + 1 and 3k, low
// byte first, and a zero (0x80 picks nothing) above them.
constexpr auto kWordFrames = [] {
  std::array<char, 32> index{};
  for (unsigned half = 0; half < 2; ++half) {
    for (unsigned lane = 0; lane < 4; ++lane) {
      for (unsigned byte = 0; byte < 4; ++byte) {
        index[16 * half + 4 * lane + byte] =
            byte == 3 ? static_cast<char>(0x80) : static_cast<char>(3 * lane + 2 - byte);
      }
    }
  }
  return index;
}();
static_assert(kWordFrames[0] == 2 && kWordFrames[2] == 0 && kWordFrames[14] == 9,
              "each lane takes its word's frames last first");

constexpr std::size_t kWordsAtOnce = 8;
constexpr std::uint32_t kWordBytes = 0x0FFF0FFF;
// The second load reads 16 bytes from 12 on: 28 bytes for 24 frames.
constexpr std::size_t kBytesRead = 12 + 16;
// A lane's sum holds 2^14 words of 18 bits before it could overflow.
constexpr std::size_t kRoundsPerSum = 1 << 14;

}  // namespace

TAPEWISE_TARGET_AVX2 std::size_t program_words_avx2(const unsigned char* frames,
                                                    std::size_t available, std::uint32_t* out,
                                                    std::size_t words, std::uint64_t& sum) {
  const __m256i pick = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kWordFrames.data()));
  const __m256i low = _mm256_set1_epi32(0x3F);
  const __m256i middle = _mm256_set1_epi32(0xFC0);
  const __m256i high = _mm256_set1_epi32(0x3F000);
  std::size_t w = 0;
  bool binary = true;
  while (binary && w + kWordsAtOnce <= words && 3 * w + kBytesRead <= available) {
    __m256i lanes = _mm256_setzero_si256();
    for (std::size_t round = 0;
         round < kRoundsPerSum && w + kWordsAtOnce <= words && 3 * w + kBytesRead <= available;
         ++round, w += kWordsAtOnce) {
      const unsigned char* f = frames + 3 * w;
      const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f));
      const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 12));
      const __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
      // Bit 7 of each of the 12 frames of a half that are words'.
      const auto sevens = static_cast<std::uint32_t>(_mm256_movemask_epi8(both));
      if ((sevens & kWordBytes) != kWordBytes) {
        binary = false;
        break;
      }
      const __m256i spread = _mm256_shuffle_epi8(both, pick);
      const __m256i word =
          _mm256_or_si256(_mm256_and_si256(spread, low),
                          _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(spread, 2), middle),
                                          _mm256_and_si256(_mm256_srli_epi32(spread, 4), high)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + w), word);
      lanes = _mm256_add_epi32(lanes, word);
    }
    alignas(32) std::array<std::uint32_t, 8> lane_sums{};
    _mm256_store_si256(reinterpret_cast<__m256i*>(lane_sums.data()), lanes);
    for (const std::uint32_t lane_sum : lane_sums) sum += lane_sum;
  }
  return w + program_words_plain(frames + 3 * w, available - 3 * w, out + w, words - w, sum);
}

}  // namespace tapewise

#endif  // TAPEWISE_HAVE_AVX2
