// Text to tape: ASCII text in, FIO-DEC frames out.
//
// One frame for each character that has a code, a shift frame before each
// change of case, and the closing frame when the text ends:
//
//   "Hi, you\n"  ->  BC 38 BA B9 9B 80 98 26 94 BF 0B
#ifndef TAPEWISE_TEXT_TAPE_ENCODER_H
#define TAPEWISE_TEXT_TAPE_ENCODER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "output.h"
#include "tapecode.h"

namespace tapewise {

// What one input byte becomes: up to two frames and the case after it.
struct EncodeStep {
  std::array<unsigned char, 2> frames{};
  std::uint8_t count = 0;
  Case next = Case::kLower;
};

constexpr void putpar(EncodeStep& step, unsigned code) {
  step.frames[step.count++] = frame_for(code);
}

// The encoding of one byte, as a plain search of the tables. Space, tab and
// line feed have fixed frames and never shift. Any other byte takes the
// first code, from 000 up, whose upper and then lower character it is; so
// "@" and backspace, which stand in both tables, are punched in upper case.
// Bytes that no code stands for are dropped.
constexpr EncodeStep encode_step(Case state, unsigned char byte) {
  EncodeStep step{.next = state};
  switch (byte) {
    case ' ': putpar(step, 000); return step;
    case '\t': putpar(step, 036); return step;
    case '\n': putpar(step, 077); return step;
    case 0: return step;  // a 0 in the tables means "no character"
    default: break;
  }
  for (unsigned code = 0; code < 64; ++code) {
    for (const Case c : {Case::kUpper, Case::kLower}) {
      if ((c == Case::kUpper ? upper : lower)[code] != byte) continue;
      if (state != c) step.frames[step.count++] = c == Case::kUpper ? kUpperShift : kLowerShift;
      step.next = c;
      putpar(step, code);
      return step;
    }
  }
  return step;
}

// A loop that encodes a piece of text: its frames go from out on, the case
// is carried from piece to piece in state, the shift frames it punches are
// added to shifts, and the end of the frames is returned. It may store past that end, within the
// room Output::transform gives it and as many bytes more as its kernel's over_store says.
using EncodeLoop = unsigned char* (*)(std::span<const unsigned char> text, Case& state,
                                      unsigned char* out, std::uint64_t& shift_frames);

// One table lookup per byte, the table being encode_step for every case and
// byte. The loop for short pieces, and the one every faster loop must match.
unsigned char* encode_plain(std::span<const unsigned char> text, Case& state, unsigned char* out,
                            std::uint64_t& shift_frames);
// It stores both frames of a step every time.
inline constexpr std::size_t kEncodePlainOverStore = 2;

// The most frames one byte can become: a shift and its own.
inline constexpr std::size_t kMostFramesPerByte = 2;

// The encoder's state between pieces: the case, the loop that carries it,
// the blank tape to punch before and after, and what it has punched.
struct Encoding {
  explicit Encoding(EncodeLoop encode, std::uint64_t blank_before = 0,
                    std::uint64_t blank_after = 0)
      : loop(encode), leader(blank_before), trailer(blank_after) {}

  EncodeLoop loop;
  std::uint64_t leader;  // blank frames still to punch before the first
  std::uint64_t trailer;
  Case state = Case::kLower;
  EncoderCounts tally;

  // Encodes a piece of text, the case carried on into the next; the leader
  // goes first, with the first piece.
  void write(std::span<const unsigned char> text, Output& out) {
    punch_leader(out);
    out.transform(kMostFramesPerByte, text, [this](auto piece, unsigned char* to) {
      unsigned char* const end = loop(piece, state, to, tally.shift_frames);
      tally.input_bytes += piece.size();
      tally.punched_frames += static_cast<std::uint64_t>(end - to);
      return end;
    });
  }
  // Every tape ends with the closing frame, whatever the case, and then the
  // trailer.
  void close(Output& out) {
    punch_leader(out);
    out.put(kClosingFrame);
    tally.closing_frames = 1;
    out.fill(0, trailer);
    tally.blank_frames += trailer;
    tally.punched_frames += 1 + trailer;
  }

  // The loops count shift frames and all frames; a byte gave either a frame
  // of its own or none.
  EncoderCounts counts() const {
    EncoderCounts counts = tally;
    counts.dropped_bytes = counts.input_bytes - (counts.punched_frames - counts.shift_frames -
                                                 counts.blank_frames - counts.closing_frames);
    return counts;
  }

 private:
  void punch_leader(Output& out) {
    out.fill(0, leader);
    tally.blank_frames += leader;
    tally.punched_frames += leader;
    leader = 0;
  }
};

}  // namespace tapewise

#endif  // TAPEWISE_TEXT_TAPE_ENCODER_H
