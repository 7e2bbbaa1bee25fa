// The listing of the avx512 kernel: the run loop with words formatted
// eight at once by AVX-512 VBMI's vpermb, and blocks of short runs taken a
// block at a time with BMI2 and VBMI2; on x86-64 builds by g++ or clang,
// compiled for the features kernel/cpu_x86.h names, and run only where
// avx512_runs_here() says so.
#ifndef TAPEWISE_LISTING_AVX512_H
#define TAPEWISE_LISTING_AVX512_H

#include <span>

#include "kernel/cpu_x86.h"
#include "listing/lister.h"
#include "output.h"

namespace tapewise {

#if TAPEWISE_HAVE_AVX512
// What list_plain writes, a run or a block at a time; it stores past its
// end as kRunLoopOverStore says.
void list_avx512(ListState& state, std::span<const unsigned char> tape, Output& out);
#endif

}  // namespace tapewise

#endif  // TAPEWISE_LISTING_AVX512_H
