// The listing of each kernel that has words of its own (listing/words.h),
// each where targets/targets.h compiles it in, and of the portable kernel,
// which every kernel without words uses. Each writes what list_plain
// writes, a run (or a block) at a time, and stores past its end as
// kRunLoopOverStore says.
//
//   list_avx2      words formatted eight at once by AVX2's byte shuffles,
//                  blocks of short runs a block at a time with its byte
//                  shuffles; compiled for the features targets/cpu_x86.h
//                  names, run only where avx2_runs_here() says so
//   list_avx512    words eight at once by AVX-512 VBMI's vpermb, blocks of
//                  short runs a block at a time with BMI2 and VBMI2; run
//                  only where avx512_runs_here() says so
//   list_wasm      words eight at once by WebAssembly's byte swizzles,
//                  blocks of short runs a block at a time with them
//   list_portable  plain C++ for any processor, words one at a time
#ifndef TAPEWISE_LISTING_KERNELS_H
#define TAPEWISE_LISTING_KERNELS_H

#include <span>

#include "listing/lister.h"
#include "output.h"
#include "targets/cpu_x86.h"
#include "targets/targets.h"

namespace tapewise {

#if TAPEWISE_HAVE_AVX2
void list_avx2(ListState& state, std::span<const unsigned char> tape, Output& out);
#endif

#if TAPEWISE_HAVE_AVX512
void list_avx512(ListState& state, std::span<const unsigned char> tape, Output& out);
#endif

#if TAPEWISE_HAVE_WASM_SIMD
void list_wasm(ListState& state, std::span<const unsigned char> tape, Output& out);
#endif

void list_portable(ListState& state, std::span<const unsigned char> tape, Output& out);

}  // namespace tapewise

#endif  // TAPEWISE_LISTING_KERNELS_H
