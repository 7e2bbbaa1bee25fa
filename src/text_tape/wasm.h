// Text to tape and tape to text with WebAssembly's 128-bit SIMD, for the
// wasm kernel. A module built with it is refused by an engine without it,
// so the loops need no check before they run.
#ifndef TAPEWISE_TEXT_TAPE_WASM_H
#define TAPEWISE_TEXT_TAPE_WASM_H

#include <cstddef>
#include <cstdint>
#include <span>

#include "text_tape/decoder.h"
#include "text_tape/tapecode.h"

#if defined(__wasm_simd128__)
#define TAPEWISE_HAVE_WASM_SIMD 1
#else
#define TAPEWISE_HAVE_WASM_SIMD 0
#endif

namespace tapewise {

#if TAPEWISE_HAVE_WASM_SIMD
unsigned char* encode_wasm(std::span<const unsigned char> text, Case& state, unsigned char* out,
                           std::uint64_t& shift_frames);
unsigned char* decode_wasm(std::span<const unsigned char> tape, Case& state, unsigned char* out,
                           DecodeTally& tally);

// Both store 8 bytes at a time where they squeeze bytes out, and 16 bytes
// for every 8 or more where they put shift frames in.
inline constexpr std::size_t kWasmOverStore = 8;
#endif

}  // namespace tapewise

#endif  // TAPEWISE_TEXT_TAPE_WASM_H
