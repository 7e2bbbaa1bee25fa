// The loop that makes a block's words from their frames, for each
// instruction set it is written for; kernel/kernels.h picks one.
//
//   9A 88 80 8A 9C AE  ->  321000 123456, and their sum 444456
#ifndef TAPEWISE_PROGRAM_KERNELS_H
#define TAPEWISE_PROGRAM_KERNELS_H

#include <cstddef>
#include <cstdint>

#include "kernel/targets.h"

namespace tapewise {

// Makes words words from the 3 * words frames at frames, every one with
// bit 7 punched, into out, and returns their sum. available is how many
// bytes from frames may be read, 3 * words or more: a loop may load past
// its last word's frames within them.
using ProgramWordsLoop = std::uint64_t (*)(const unsigned char* frames, std::size_t available,
                                           std::uint32_t* out, std::size_t words);

// A word at a time: the loop every other must match.
std::uint64_t program_words_plain(const unsigned char* frames, std::size_t available,
                                  std::uint32_t* out, std::size_t words);

#if TAPEWISE_HAVE_AVX2
// Eight words at a time from two byte shuffles.
std::uint64_t program_words_avx2(const unsigned char* frames, std::size_t available,
                                 std::uint32_t* out, std::size_t words);
#endif

}  // namespace tapewise

#endif  // TAPEWISE_PROGRAM_KERNELS_H
