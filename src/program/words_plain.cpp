// A block's words a word at a time.
#include "program/kernels.h"
#include "program/program_words.h"

namespace tapewise {

std::uint64_t program_words_plain(const unsigned char* frames, std::size_t /*available*/,
                                  std::uint32_t* out, std::size_t words) {
  std::uint64_t sum = 0;
  for (std::size_t w = 0; w < words; ++w) {
    const unsigned char* f = frames + 3 * w;
    // The low six bits of each frame, the first highest: 9A 88 80 -> 32 10
    // 00 -> 321000.
    const std::uint32_t word =
        ((f[0] & kFrameBits) << 12) | ((f[1] & kFrameBits) << 6) | (f[2] & kFrameBits);
    out[w] = word;
    sum += word;
  }
  return sum;
}

}  // namespace tapewise
