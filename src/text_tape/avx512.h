// Text to tape and tape to text with AVX-512 VBMI and VBMI2, for the avx512
// kernel: on x86-64 builds by g++ or clang, compiled for the features
// kernel/cpu_x86.h names, and run only where avx512_runs_here() says so.
#ifndef TAPEWISE_TEXT_TAPE_AVX512_H
#define TAPEWISE_TEXT_TAPE_AVX512_H

#include <cstddef>
#include <cstdint>
#include <span>

#include "kernel/cpu_x86.h"
#include "text_tape/decoder.h"
#include "text_tape/tapecode.h"

namespace tapewise {

#if TAPEWISE_HAVE_AVX512
unsigned char* encode_avx512(std::span<const unsigned char> text, Case& state, unsigned char* out,
                             std::uint64_t& shift_frames);
unsigned char* decode_avx512(std::span<const unsigned char> tape, Case& state, unsigned char* out,
                             DecodeTally& tally);

// Both store a whole register of 64 bytes wherever they write, of which
// they may keep none.
inline constexpr std::size_t kAvx512OverStore = 64;
#endif

}  // namespace tapewise

#endif  // TAPEWISE_TEXT_TAPE_AVX512_H
