// The encoder's and the decoder's loops with AVX-512 VBMI and VBMI2, on
// x86-64 builds by g++ or clang, which compile them for those instructions
// whatever the rest of the build is for. They may run only where
// avx512_runs_here() says so.
#ifndef TAPEWISE_CONVERT_AVX512_H
#define TAPEWISE_CONVERT_AVX512_H

#include <cstddef>
#include <span>

#include "convert/tapecode.h"
#include "kernel/cpu_x86.h"
#include "listing/lister.h"

namespace tapewise {

#if TAPEWISE_HAVE_AVX512
unsigned char* encode_avx512(std::span<const unsigned char> text, Case& state, unsigned char* out);
unsigned char* decode_avx512(std::span<const unsigned char> tape, Case& state, unsigned char* out);

// Both store a whole register of 64 bytes wherever they write, of which
// they may keep none.
inline constexpr std::size_t kAvx512OverStore = 64;

// The listing a run at a time, with binary words formatted eight at once;
// it stores past its end as list_runs does.
void list_avx512(ListState& state, std::span<const unsigned char> tape, Output& out);
#endif

}  // namespace tapewise

#endif  // TAPEWISE_CONVERT_AVX512_H
