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

// tapewise -a < tape > text
bool Decoder::write(std::span<const unsigned char> tape) {
  out_.transform<1>(tape, [this](auto piece, unsigned char* p) {
    // The character is stored every time; the cursor moves past it only
    // when the frame has one.
    for (const unsigned char frame : piece) {
      const DecodeStep& step = kDecodeTable[static_cast<unsigned>(state_)][frame];
      *p = step.character;
      p += step.character != 0;
      state_ = step.next;
    }
    return p;
  });
  return out_.flush();
}

bool Decoder::close() { return out_.flush(); }

}  // namespace tapewise
