// Text to tape and tape to text with AVX2, for the avx2 kernel: on x86-64
// builds by g++ or clang, compiled for the features kernel/cpu_x86.h names,
// and run only where avx2_runs_here() says so.
#ifndef TAPEWISE_TEXT_TAPE_AVX2_H
#define TAPEWISE_TEXT_TAPE_AVX2_H

#include <cstddef>
#include <cstdint>
#include <span>

#include "kernel/cpu_x86.h"
#include "text_tape/decoder.h"
#include "text_tape/tapecode.h"

namespace tapewise {

#if TAPEWISE_HAVE_AVX2
unsigned char* encode_avx2(std::span<const unsigned char> text, Case& state, unsigned char* out,
                           std::uint64_t& shift_frames);
unsigned char* decode_avx2(std::span<const unsigned char> tape, Case& state, unsigned char* out,
                           DecodeTally& tally);

// Both store 8 bytes at a time where they squeeze bytes out, and 16 bytes
// for every 8 or more where they put shift frames in.
inline constexpr std::size_t kAvx2OverStore = 8;
#endif

}  // namespace tapewise

#endif  // TAPEWISE_TEXT_TAPE_AVX2_H
