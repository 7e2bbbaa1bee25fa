#include "decoder.h"

#include <algorithm>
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

// tapewise -a < tape > text
bool Decoder::write(std::span<const unsigned char> tape) {
  while (!tape.empty() && out_.ok()) {
    const std::size_t n = std::min(tape.size(), out_.room());
    if (n == 0) {
      out_.flush();
      continue;
    }
    // The character is stored every time; the cursor moves past it only
    // when the frame has one.
    unsigned char* p = out_.cursor();
    for (const unsigned char frame : tape.first(n)) {
      const DecodeStep& step = kDecodeTable[static_cast<unsigned>(state_)][frame];
      *p = step.character;
      p += step.character != 0;
      state_ = step.next;
    }
    out_.commit(p);
    tape = tape.subspan(n);
  }
  return out_.flush();
}

bool Decoder::close() { return out_.flush(); }

}  // namespace tapewise
