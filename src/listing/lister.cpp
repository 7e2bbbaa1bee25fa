/*
 * Lists tape a frame at a time, using two compile-time tables: one picks the case, the other gives
 * a frame's digits. Line, column and the word begun stay in the caller's ListState, so pieces may
 * split anywhere if given in order with the same state.
 */
#include "listing/lister.h"

#include <array>
#include <cstring>
#include <string_view>

#include "listing/word_format.h"

namespace tapewise {

namespace {

using Frame = ListFrame;

constexpr auto kFrameClass = [] {
  std::array<Frame, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte)
    table[byte] = list_frame(static_cast<unsigned char>(byte));
  return table;
}();

// Six data bits are exactly two octal digits.
constexpr auto kOctalPair = [] {
  std::array<std::array<char, 2>, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const unsigned bits = word_bits(static_cast<unsigned char>(byte));
    // Frame 0xBF has bits 077 and gives "77"; 0x83 gives "03".
    table[byte] = {static_cast<char>('0' + (bits >> 3)), static_cast<char>('0' + (bits & 7))};
  }
  return table;
}();

using runs::kWordDigits;
using runs::kWordFrames;

using Line = ListState::Line;

// One line feed, then gap more.
void newlin(Output& out, const ListState& state) { out.fill('\n', state.line_end); }

void end_line(Output& out, ListState& state) {
  newlin(out, state);
  // Empty matches neither kind, so the next frame cannot end this line again.
  state.line = Line::kEmpty;
  state.column = 0;
}

}  // namespace

void list_plain(ListState& state, std::span<const unsigned char> tape, Output& out) {
  for (const unsigned char frame : tape) {
    // Tested before counting, so frames left after a failure are in no total.
    if (!out.ok()) break;
    ++state.input_frames;
    switch (kFrameClass[frame]) {
      case Frame::kDot:
        ++state.dots;
        // A single binary frame already makes this a line of words, so a dot after it ends the
        // line even with no word shown.
        if (state.line == Line::kWords) end_line(out, state);
        state.line = Line::kDots;
        out.put('.');
        if (++state.column > state.dot_limit) end_line(out, state);
        break;
      case Frame::kBinary:
        ++state.binary_frames;
        if (state.line == Line::kDots) end_line(out, state);
        state.line = Line::kWords;
        // Each frame adds two digits to the word as it will be shown.
        std::memcpy(&state.word[2 * state.frames_held], kOctalPair[frame].data(), 2);
        if (++state.frames_held < kWordFrames) break;
        state.frames_held = 0;
        // With a limit of 2, the third word makes column 3 and drops its two spaces.
        if (++state.column > state.word_limit) {
          out.put(std::string_view(state.word.data(), kWordDigits));
          end_line(out, state);
        } else {
          out.put(std::string_view(state.word.data(), state.word.size()));
        }
        break;
      case Frame::kSkipped: break;
    }
  }
}

}  // namespace tapewise
