// Which kernels' loops this build compiles in, decided here alone: every
// file that has a kernel's loops, declares them or lists them asks these.
//
//   TAPEWISE_HAVE_AVX2, TAPEWISE_HAVE_AVX512   x86-64 by g++ or clang, whose
//       target attributes compile a function for features the rest of the
//       build is not for (targets/cpu_x86.h); the loops run only where the
//       processor is checked to have them.
//   TAPEWISE_HAVE_NEON   little-endian AArch64 with Advanced SIMD: the
//       masks the loops gather from their comparisons count byte i as bit
//       i of a 64-bit lane, which holds on little-endian ARM only. Every
//       AArch64 processor that Linux runs on has Advanced SIMD, so the
//       loops need no check before they run.
//   TAPEWISE_HAVE_WASM_SIMD   a WebAssembly module built with 128-bit SIMD:
//       an engine without it refuses the module, so the loops need no check
//       before they run.
#ifndef TAPEWISE_TARGETS_TARGETS_H
#define TAPEWISE_TARGETS_TARGETS_H

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAPEWISE_HAVE_AVX2 1
#define TAPEWISE_HAVE_AVX512 1
#else
#define TAPEWISE_HAVE_AVX2 0
#define TAPEWISE_HAVE_AVX512 0
#endif

#if defined(__aarch64__) && defined(__ARM_NEON) && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define TAPEWISE_HAVE_NEON 1
#else
#define TAPEWISE_HAVE_NEON 0
#endif

#if defined(__wasm_simd128__)
#define TAPEWISE_HAVE_WASM_SIMD 1
#else
#define TAPEWISE_HAVE_WASM_SIMD 0
#endif

#endif  // TAPEWISE_TARGETS_TARGETS_H
