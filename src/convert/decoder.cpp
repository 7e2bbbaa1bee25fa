#include "decoder.h"

#include <array>

namespace tapewise {

namespace {

// decode_step for every case state and frame, worked out by the compiler.
constexpr auto kDecodeTable = [] {
  std::array<std::array<DecodeStep, 256>, 2> table{};
  for (const Case state : {Case::kLower, Case::kUpper}) {
    for (unsigned frame = 0; frame < 256; ++frame) {
      table[static_cast<unsigned>(state)][frame] =
          decode_step(state, static_cast<unsigned char>(frame));
    }
  }
  return table;
}();

}  // namespace

unsigned char* decode_plain(std::span<const unsigned char> tape, Case& state, unsigned char* out) {
  // The character is stored every time; the cursor moves past it only when
  // the frame has one.
  for (const unsigned char frame : tape) {
    const DecodeStep& step = kDecodeTable[static_cast<unsigned>(state)][frame];
    *out = step.character;
    out += step.character != 0 ? 1 : 0;
    state = step.next;
  }
  return out;
}

}  // namespace tapewise
