// The listing of the avx2 kernel: the run loop with words formatted eight
// at once by AVX2's byte shuffles, on x86-64 builds by g++ or clang,
// compiled for the features kernel/cpu_x86.h names, and run only where
// avx2_runs_here() says so.
#ifndef TAPEWISE_LISTING_AVX2_H
#define TAPEWISE_LISTING_AVX2_H

#include <span>

#include "kernel/cpu_x86.h"
#include "listing/lister.h"
#include "output.h"

namespace tapewise {

#if TAPEWISE_HAVE_AVX2
// What list_plain writes, a run at a time; it stores past its end as
// kRunLoopOverStore says.
void list_avx2(ListState& state, std::span<const unsigned char> tape, Output& out);
#endif

}  // namespace tapewise

#endif  // TAPEWISE_LISTING_AVX2_H
