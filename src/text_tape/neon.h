// Text to tape and tape to text with NEON (Advanced SIMD), for the neon
// kernel, on little-endian 64-bit ARM. Every AArch64 processor that Linux
// runs on has Advanced SIMD, so the loops need no check before they run.
#ifndef TAPEWISE_TEXT_TAPE_NEON_H
#define TAPEWISE_TEXT_TAPE_NEON_H

#include <cstddef>
#include <cstdint>
#include <span>

#include "text_tape/decoder.h"
#include "text_tape/tapecode.h"

// The masks the loops gather from their comparisons count byte i as bit i
// of a 64-bit lane, which holds on little-endian ARM only.
#if defined(__aarch64__) && defined(__ARM_NEON) && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define TAPEWISE_HAVE_NEON 1
#else
#define TAPEWISE_HAVE_NEON 0
#endif

namespace tapewise {

#if TAPEWISE_HAVE_NEON
unsigned char* encode_neon(std::span<const unsigned char> text, Case& state, unsigned char* out,
                           std::uint64_t& shift_frames);
unsigned char* decode_neon(std::span<const unsigned char> tape, Case& state, unsigned char* out,
                           DecodeTally& tally);

// Both store 8 bytes at a time where they squeeze bytes out, and 16 bytes
// for every 8 or more where they put shift frames in.
inline constexpr std::size_t kNeonOverStore = 8;
#endif

}  // namespace tapewise

#endif  // TAPEWISE_TEXT_TAPE_NEON_H
