// What the x86-64 kernels need of the processor, each kernel's needs
// written once.
//
// A kernel's loops are compiled for its features with a target attribute,
// whatever the rest of the build is for, and may run only where the
// processor has every one of those features and the system saves the
// registers they use. Both come from the one string below: the attribute
// is made of it, and the check asks the processor for each feature in it.
// The string names what each feature implies to the compiler too (avx2
// brings avx, avx brings sse4.2, and so on), since the compiler may use
// any of it; cpu_x86.cpp checks at compile time that nothing implied is
// left out. Beyond these, every compiler also turns on sse2 and below,
// which every x86-64 processor has, and with sse4.2 crc32, which is the
// same processor feature, and with avx xsave, which the check of the
// saved registers asks for.
//
//   TAPEWISE_TARGET_AVX2 unsigned char* encode_avx2(...);   // compiled for
//   if (avx2_runs_here()) ...                               // checked for
#ifndef TAPEWISE_TARGETS_CPU_X86_H
#define TAPEWISE_TARGETS_CPU_X86_H

#include "targets/targets.h"

#if TAPEWISE_HAVE_AVX2 || TAPEWISE_HAVE_AVX512

// AVX2's byte shuffles and blends, BMI1 and popcnt for the masks.
#define TAPEWISE_AVX2_FEATURES "avx2,avx,sse4.2,sse4.1,ssse3,sse3,popcnt,bmi"
// AVX-512 VBMI's vpermb and vpermi2b, VBMI2's vpcompressb, BW's byte masks,
// BMI2's pext and pdep; fma and f16c come with avx512f to clang.
#define TAPEWISE_AVX512_FEATURES                                                               \
  "avx512vbmi2,avx512vbmi,avx512bw,avx512f,avx2,fma,f16c,avx,sse4.2,sse4.1,ssse3,sse3,popcnt," \
  "bmi,bmi2"

#define TAPEWISE_TARGET_AVX2 __attribute__((target(TAPEWISE_AVX2_FEATURES)))
#define TAPEWISE_TARGET_AVX512 __attribute__((target(TAPEWISE_AVX512_FEATURES)))

namespace tapewise {

// Whether this processor has every feature the avx2 kernel is compiled
// for, and the system saves the 256-bit registers.
bool avx2_runs_here();

// Whether this processor has every feature the avx512 kernel is compiled
// for, and the system saves the 512-bit registers and the mask registers.
bool avx512_runs_here();

}  // namespace tapewise

#endif

#endif  // TAPEWISE_TARGETS_CPU_X86_H
