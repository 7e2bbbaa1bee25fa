// The loop that makes a block's words from their frames, for each
// instruction set it is written for; kernel/kernels.h picks one.
//
//   9A 88 80 8A 9C AE 05  ->  321000 123456, their sum 444456, and a stop
//                            before the frame 05, which lacks bit 7
#ifndef TAPEWISE_PROGRAM_KERNELS_H
#define TAPEWISE_PROGRAM_KERNELS_H

#include <cstddef>
#include <cstdint>

#include "targets/targets.h"

namespace tapewise {

// Makes up to words words from the frames at frames into out, and adds
// their sum to sum; stops before the first word with a frame that lacks
// bit 7, and returns how many it made. available is how many bytes from
// frames may be read, 3 * words or more: a loop may load past its last
// word's frames within them.
using ProgramWordsLoop = std::size_t (*)(const unsigned char* frames, std::size_t available,
                                         std::uint32_t* out, std::size_t words, std::uint64_t& sum);

// A word at a time: the loop every other must match.
std::size_t program_words_plain(const unsigned char* frames, std::size_t available,
                                std::uint32_t* out, std::size_t words, std::uint64_t& sum);

#if TAPEWISE_HAVE_AVX2
// Eight words at a time from two byte shuffles.
std::size_t program_words_avx2(const unsigned char* frames, std::size_t available,
                               std::uint32_t* out, std::size_t words, std::uint64_t& sum);
#endif

#if TAPEWISE_HAVE_AVX512
// Sixteen words at a time from one masked load and one byte permutation.
std::size_t program_words_avx512(const unsigned char* frames, std::size_t available,
                                 std::uint32_t* out, std::size_t words, std::uint64_t& sum);
#endif

}  // namespace tapewise

#endif  // TAPEWISE_PROGRAM_KERNELS_H
