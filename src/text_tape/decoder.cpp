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

// The loop counts every kind of frame in one 64-bit sum, a byte of it for
// each kind: frame after frame adds 1 << (8 * kind), and the bytes are
// added into the tally before any of them can overflow.
static_assert(kFrameKinds * 8 <= 64);
constexpr std::size_t kMostInAByte = 255;

constexpr std::uint64_t of_kind(std::uint64_t bytes, FrameKind kind) {
  return bytes >> (8 * static_cast<unsigned>(kind)) & 0xFF;
}

void add_kinds(DecodeTally& tally, std::uint64_t bytes) {
  tally.carriage_return_frames += of_kind(bytes, FrameKind::kLineEnd);
  tally.closing_frames += of_kind(bytes, FrameKind::kClosing);
  tally.blank_frames += of_kind(bytes, FrameKind::kBlank);
  tally.bad_parity_frames += of_kind(bytes, FrameKind::kBadParity);
  tally.bit6_frames += of_kind(bytes, FrameKind::kBit6);
  tally.no_character_frames += of_kind(bytes, FrameKind::kNoCharacter);
}

}  // namespace

unsigned char* decode_plain(std::span<const unsigned char> tape, Case& state, unsigned char* out,
                            DecodeTally& tally) {
  while (!tape.empty()) {
    const std::span<const unsigned char> piece = tape.first(std::min(tape.size(), kMostInAByte));
    tape = tape.subspan(piece.size());
    std::uint64_t kinds = 0;
    // The character is stored every time; the cursor moves past it only
    // when the frame has one.
    for (const unsigned char frame : piece) {
      const DecodeStep& step = kDecodeTable[static_cast<unsigned>(state)][frame];
      *out = step.character;
      out += step.character != 0 ? 1 : 0;
      state = step.next;
      kinds += std::uint64_t{1} << (8 * static_cast<unsigned>(step.kind));
    }
    add_kinds(tally, kinds);
  }
  return out;
}

}  // namespace tapewise
