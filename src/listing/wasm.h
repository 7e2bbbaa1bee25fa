// The listing of the wasm kernel: the run loop with words formatted eight
// at once by WebAssembly's byte swizzles, where the module is built with
// 128-bit SIMD.
#ifndef TAPEWISE_LISTING_WASM_H
#define TAPEWISE_LISTING_WASM_H

#include <span>

#include "listing/lister.h"
#include "output.h"
#include "text_tape/wasm.h"

namespace tapewise {

#if TAPEWISE_HAVE_WASM_SIMD
// What list_plain writes, a run at a time; it stores past its end as
// kRunLoopOverStore says.
void list_wasm(ListState& state, std::span<const unsigned char> tape, Output& out);
#endif

}  // namespace tapewise

#endif  // TAPEWISE_LISTING_WASM_H
