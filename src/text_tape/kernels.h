// Text to tape and tape to text for each kernel that has loops of its own,
// each where targets/targets.h compiles it in: on x86-64 compiled for the
// features targets/cpu_x86.h names, and run only where avx2_runs_here() or
// avx512_runs_here() says so; on AArch64 and in WebAssembly run everywhere.
// Each writes what encode_plain or decode_plain writes, and stores past
// its end as its over-store constant says.
#ifndef TAPEWISE_TEXT_TAPE_KERNELS_H
#define TAPEWISE_TEXT_TAPE_KERNELS_H

#include <cstddef>
#include <cstdint>
#include <span>

#include "targets/cpu_x86.h"
#include "targets/targets.h"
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

#if TAPEWISE_HAVE_AVX512
// With AVX-512 VBMI and VBMI2.
unsigned char* encode_avx512(std::span<const unsigned char> text, Case& state, unsigned char* out,
                             std::uint64_t& shift_frames);
unsigned char* decode_avx512(std::span<const unsigned char> tape, Case& state, unsigned char* out,
                             DecodeTally& tally);

// Both store a whole register of 64 bytes wherever they write, of which
// they may keep none.
inline constexpr std::size_t kAvx512OverStore = 64;
#endif

#if TAPEWISE_HAVE_NEON
// With NEON (Advanced SIMD).
unsigned char* encode_neon(std::span<const unsigned char> text, Case& state, unsigned char* out,
                           std::uint64_t& shift_frames);
unsigned char* decode_neon(std::span<const unsigned char> tape, Case& state, unsigned char* out,
                           DecodeTally& tally);

// Both store 8 bytes at a time where they squeeze bytes out, and 16 bytes
// for every 8 or more where they put shift frames in.
inline constexpr std::size_t kNeonOverStore = 8;
#endif

#if TAPEWISE_HAVE_WASM_SIMD
// With WebAssembly's 128-bit SIMD.
unsigned char* encode_wasm(std::span<const unsigned char> text, Case& state, unsigned char* out,
                           std::uint64_t& shift_frames);
unsigned char* decode_wasm(std::span<const unsigned char> tape, Case& state, unsigned char* out,
                           DecodeTally& tally);

// Both store 8 bytes at a time where they squeeze bytes out, and 16 bytes
// for every 8 or more where they put shift frames in.
inline constexpr std::size_t kWasmOverStore = 8;
#endif

}  // namespace tapewise

#endif  // TAPEWISE_TEXT_TAPE_KERNELS_H
