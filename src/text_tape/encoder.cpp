#include "encoder.h"

namespace tapewise {

namespace {

// encode_step for every case state and byte, worked out by the compiler.
constexpr auto kEncodeTable = [] {
  std::array<std::array<EncodeStep, 256>, 2> table{};
  for (const Case state : {Case::kLower, Case::kUpper}) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      table[static_cast<unsigned>(state)][byte] =
          encode_step(state, static_cast<unsigned char>(byte));
    }
  }
  return table;
}();

}  // namespace

unsigned char* encode_plain(std::span<const unsigned char> text, Case& state, unsigned char* out,
                            std::uint64_t& shift_frames) {
  // Both frames are stored every time; the cursor moves past only those
  // that belong to the byte.
  std::uint64_t shifts_punched = 0;  // counted here, where stores through out cannot touch it
  for (const unsigned char byte : text) {
    const EncodeStep& step = kEncodeTable[static_cast<unsigned>(state)][byte];
    out[0] = step.frames[0];
    out[1] = step.frames[1];
    out += step.count;
    shifts_punched += step.count / 2;  // two frames are a shift and the byte's own
    state = step.next;
  }
  shift_frames += shifts_punched;
  return out;
}

}  // namespace tapewise
