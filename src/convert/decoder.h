// Tape to text: FIO-DEC frames in, ASCII text out.
//
// Shift frames change the case, the carriage-return frame becomes a line
// feed, and every other frame with good parity gives its code's character
// in the current case:
//
//   BC 38 BA B9 9B 80 98 26 94 BF 0B  ->  "Hi, you\n@"
#ifndef TAPEWISE_CONVERT_DECODER_H
#define TAPEWISE_CONVERT_DECODER_H

#include <cstddef>
#include <cstdint>
#include <span>

#include "output.h"
#include "tapecode.h"

namespace tapewise {

// What one frame becomes: a character (0 for none) and the case after it.
struct DecodeStep {
  unsigned char character = 0;
  Case next = Case::kLower;
};

// The reading of one frame. Control frames are matched first, as whole
// bytes; then frames with bad parity or bit 6 punched are dropped (blank
// tape among them), and the rest give their code's character, if it has one.
constexpr DecodeStep decode_step(Case state, unsigned char frame) {
  switch (frame) {
    case kUpperShift: return {.next = Case::kUpper};
    case kLowerShift: return {.next = Case::kLower};
    case kCarriageReturn: return {.character = '\n', .next = state};
    default: break;
  }
  if (!is_text_frame(frame)) return {.next = state};
  const auto& table = state == Case::kUpper ? upper : lower;
  return {.character = static_cast<unsigned char>(table[frame & kCodeMask]), .next = state};
}

// A loop that decodes a piece of tape: its characters go from out on, the
// case is carried from piece to piece in state, and the end of the text is
// returned. It may store past that end, within the room Output::transform
// gives it and as many bytes more as its kernel's over_store says.
using DecodeLoop = unsigned char* (*)(std::span<const unsigned char> tape, Case& state,
                                      unsigned char* out);

// One table lookup per frame, the table being decode_step for every case
// and frame. The loop for short pieces, and the one every faster loop must
// match.
unsigned char* decode_plain(std::span<const unsigned char> tape, Case& state, unsigned char* out);
// It stores a character for every frame, kept or not.
inline constexpr std::size_t kDecodePlainOverStore = 1;

// The decoder's state between pieces: the case, and the loop that carries it.
struct Decoding {
  explicit Decoding(DecodeLoop decode) : loop(decode) {}

  DecodeLoop loop;
  Case state = Case::kLower;

  // Decodes a piece of tape, the case carried on into the next.
  void write(std::span<const unsigned char> tape, Output& out) {
    out.transform(1, tape,
                  [this](auto piece, unsigned char* to) { return loop(piece, state, to); });
  }
  // The end of the tape adds nothing.
  static void close(Output& /*out*/) {}
};

}  // namespace tapewise

#endif  // TAPEWISE_CONVERT_DECODER_H
