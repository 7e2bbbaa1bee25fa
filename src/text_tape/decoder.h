// Tape to text: FIO-DEC frames in, ASCII text out.
//
// Shift frames change the case, the carriage-return frame becomes a line
// feed, and every other frame with good parity gives its code's character
// in the current case:
//
//   BC 38 BA B9 9B 80 98 26 94 BF 0B  ->  "Hi, you\n@"
#ifndef TAPEWISE_TEXT_TAPE_DECODER_H
#define TAPEWISE_TEXT_TAPE_DECODER_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "output.h"
#include "tapecode.h"

namespace tapewise {

// What a frame is to the decoder: the first five give a character or
// change the case, the other four are the reasons a frame is dropped.
enum class FrameKind : std::uint8_t {
  kCharacter,    // a character of its code (other than the two below)
  kLineEnd,      // 0xBF, the carriage return: a line feed
  kClosing,      // 0x0B: "@"
  kShift,        // 0xBA or 0xBC
  kBlank,        // 0x00
  kBadParity,    // an even number of holes, blank excepted
  kBit6,         // an odd number of holes, bit 6 among them
  kNoCharacter,  // a good frame whose code has no character
};
inline constexpr std::size_t kFrameKinds = 8;

// What one frame becomes: a character (0 for none), the case after it,
// and what kind of frame it is.
struct DecodeStep {
  unsigned char character = 0;
  Case next = Case::kLower;
  FrameKind kind = FrameKind::kCharacter;
};

// The reading of one frame. Control frames are matched first, as whole
// bytes; then frames with bad parity or bit 6 punched are dropped (blank
// tape among them), and the rest give their code's character, if it has one.
constexpr DecodeStep decode_step(Case state, unsigned char frame) {
  switch (frame) {
    case kUpperShift: return {.next = Case::kUpper, .kind = FrameKind::kShift};
    case kLowerShift: return {.next = Case::kLower, .kind = FrameKind::kShift};
    case kCarriageReturn: return {.character = '\n', .next = state, .kind = FrameKind::kLineEnd};
    case 0: return {.next = state, .kind = FrameKind::kBlank};
    default: break;
  }
  if (!odd_parity(frame)) return {.next = state, .kind = FrameKind::kBadParity};
  if ((frame & kUnpunched) != 0) return {.next = state, .kind = FrameKind::kBit6};
  const auto& table = state == Case::kUpper ? upper : lower;
  const auto character = static_cast<unsigned char>(table[frame & kCodeMask]);
  if (character == 0) return {.next = state, .kind = FrameKind::kNoCharacter};
  return {.character = character,
          .next = state,
          .kind = frame == kClosingFrame ? FrameKind::kClosing : FrameKind::kCharacter};
}

// What the loops count as they go, in frames of each kind. The frames that
// give an ordinary character and the shift frames are left out: the caller
// knows how many frames went in and how many characters came out, and the
// shift frames are the rest.
struct DecodeTally {
  std::uint64_t carriage_return_frames = 0;
  std::uint64_t closing_frames = 0;
  std::uint64_t blank_frames = 0;
  std::uint64_t bad_parity_frames = 0;
  std::uint64_t bit6_frames = 0;
  std::uint64_t no_character_frames = 0;

  friend bool operator==(const DecodeTally&, const DecodeTally&) = default;
};

inline void add(DecodeTally& tally, const DecodeTally& more) {
  tally.carriage_return_frames += more.carriage_return_frames;
  tally.closing_frames += more.closing_frames;
  tally.blank_frames += more.blank_frames;
  tally.bad_parity_frames += more.bad_parity_frames;
  tally.bit6_frames += more.bit6_frames;
  tally.no_character_frames += more.no_character_frames;
}

// The frames of a block that a vector loop dropped, counted by reason from
// bit masks of the block: those dropped, those blank, those whose parity
// hole is wrong for their code as if bit 6 were clear, and those with bit 6
// punched. With bit 6 punched a wrong hole means good parity after all, so
// the frame is dropped for its bit 6; with the right hole, for its parity.
inline void add_dropped(DecodeTally& tally, std::uint64_t dropped, std::uint64_t blank,
                        std::uint64_t wrong_hole, std::uint64_t bit6) {
  const std::uint64_t bad_parity = (wrong_hole ^ bit6) & ~blank;
  const std::uint64_t bit6_only = wrong_hole & bit6;
  tally.blank_frames += static_cast<std::uint64_t>(std::popcount(blank));
  tally.bad_parity_frames += static_cast<std::uint64_t>(std::popcount(bad_parity));
  tally.bit6_frames += static_cast<std::uint64_t>(std::popcount(bit6_only));
  tally.no_character_frames +=
      static_cast<std::uint64_t>(std::popcount(dropped & ~(blank | bad_parity | bit6_only)));
}

// A loop that decodes a piece of tape: its characters go from out on, the
// case is carried from piece to piece in state, its frames are added to
// tally, and the end of the text is returned. It may store past that end, within the room
// Output::transform gives it and as many bytes more as its kernel's over_store says.
using DecodeLoop = unsigned char* (*)(std::span<const unsigned char> tape, Case& state,
                                      unsigned char* out, DecodeTally& tally);

// One table lookup per frame, the table being decode_step for every case
// and frame. The loop for short pieces, and the one every faster loop must
// match.
unsigned char* decode_plain(std::span<const unsigned char> tape, Case& state, unsigned char* out,
                            DecodeTally& tally);
// It stores a character for every frame, kept or not.
inline constexpr std::size_t kDecodePlainOverStore = 1;

// The decoder's state between pieces: the case, the loop that carries it,
// and what it has read so far.
struct Decoding {
  explicit Decoding(DecodeLoop decode) : loop(decode) {}

  DecodeLoop loop;
  Case state = Case::kLower;
  std::uint64_t input_frames = 0;
  std::uint64_t characters = 0;
  DecodeTally tally;

  // Decodes a piece of tape, the case carried on into the next.
  void write(std::span<const unsigned char> tape, Output& out) {
    out.transform(1, tape, [this](auto piece, unsigned char* to) {
      unsigned char* const end = loop(piece, state, to, tally);
      input_frames += piece.size();
      characters += static_cast<std::uint64_t>(end - to);
      return end;
    });
  }
  // The end of the tape adds nothing.
  static void close(Output& /*out*/) {}

  // Every frame read gave one character, or was dropped for one reason, or
  // else was a shift.
  DecoderCounts counts() const {
    return {.input_frames = input_frames,
            .characters = characters,
            .shift_frames = input_frames - characters - tally.blank_frames -
                            tally.bad_parity_frames - tally.bit6_frames - tally.no_character_frames,
            .carriage_return_frames = tally.carriage_return_frames,
            .closing_frames = tally.closing_frames,
            .blank_frames = tally.blank_frames,
            .bad_parity_frames = tally.bad_parity_frames,
            .bit6_frames = tally.bit6_frames,
            .no_character_frames = tally.no_character_frames};
  }
};

}  // namespace tapewise

#endif  // TAPEWISE_TEXT_TAPE_DECODER_H
