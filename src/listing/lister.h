// The listing of a binary tape.
//
// Three frames with bit 7 punched and bit 6 not make one 18-bit word, the
// first frame giving the top six bits; the word is shown as six octal
// digits. Every frame without bit 7 (blank tape among them) is shown as a
// dot, and frames with bits 7 and 6 both punched are skipped. Words and dots
// never share a line. A line ends once it holds more than perline words or
// more than 8 * perline dots, and every line end is followed by gap blank
// lines. With "tapewise 2 0", four words, two blank frames and one more
// word list as
//
//   "010203  000000  777777\n"
//   "000000  \n"
//   "..\n"
//   "010203  "
//
// and nothing is added at the end of the tape: the separator after the last
// word stays, and a word still short of its third frame is not shown.
#ifndef TAPEWISE_LISTING_LISTER_H
#define TAPEWISE_LISTING_LISTER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "output.h"

namespace tapewise {

// What a frame is to the listing: a dot without bit 7, one of a word's
// frames with bit 7 alone, skipped with bits 7 and 6.
enum class ListFrame : std::uint8_t { kDot, kBinary, kSkipped };
constexpr ListFrame list_frame(unsigned char frame) {
  if ((frame & 0x80) == 0) return ListFrame::kDot;
  return (frame & 0x40) == 0 ? ListFrame::kBinary : ListFrame::kSkipped;
}
// The six bits a word's frame gives its word: two of its octal digits.
constexpr unsigned word_bits(unsigned char frame) { return frame & 0x3FU; }

// A line of dots may be eight times as long as a line of words.
inline constexpr std::int64_t kDotsPerWord = 8;

// The line feeds that end a line: one, then gap more; a negative gap
// counts as 0.
constexpr std::uint64_t line_feeds(int gap) {
  return gap < 0 ? 1 : static_cast<std::uint64_t>(gap) + 1;
}

// Everything the listing carries from frame to frame and piece to piece.
struct ListState {
  enum class Line : std::uint8_t { kEmpty, kDots, kWords };

  ListState(int perline, int gap)
      : word_limit(perline), dot_limit(kDotsPerWord * perline), line_end(line_feeds(gap)) {}

  // Limits in 64 bits: 8 * perline must not overflow, and a column count
  // that passes a limit near the top of the int range must not either.
  std::int64_t word_limit;
  std::int64_t dot_limit;
  std::uint64_t line_end;  // line feeds at each line end
  Line line = Line::kEmpty;
  std::int64_t column = 0;  // dots or words on the current line
  // The word being read, as its six octal digits and the separator that
  // follows it on a line (its text form; see word_format.h). Its frames
  // need not be adjacent: dots may end the line between them, and the word
  // goes on after.
  std::array<char, 8> word = {'0', '0', '0', '0', '0', '0', ' ', ' '};
  std::size_t frames_held = 0;  // frames of word read so far, 0 to 2
  // What the frames were; the frames skipped are the rest.
  std::uint64_t input_frames = 0;
  std::uint64_t dots = 0;
  std::uint64_t binary_frames = 0;
};

// A loop that lists a piece of tape into out.
using ListLoop = void (*)(ListState& state, std::span<const unsigned char> tape, Output& out);

// One frame and one put at a time; it takes any gap. The loop every faster
// loop must match.
void list_plain(ListState& state, std::span<const unsigned char> tape, Output& out);
// It stores only what it writes.
inline constexpr std::size_t kListPlainOverStore = 0;

// Every other kernel's listing is the run loop (run_loop.h) with words of
// its own (kernels.h). The most it stores past its end
// is the rest of a whole block of dots stored for one at least (run_loop.h
// holds its other stores to this too).
inline constexpr std::size_t kRunLoopOverStore = 63;

// The listing's state between pieces, and the loop that carries it.
struct Listing {
  Listing(ListLoop list, int perline, int gap) : loop(list), state(perline, gap) {}

  ListLoop loop;
  ListState state;

  // Lists a piece of tape: a line, and a word begun, go on into the next.
  void write(std::span<const unsigned char> tape, Output& out) { loop(state, tape, out); }
  // The end of the tape adds nothing.
  static void close(Output& /*out*/) {}

  // Every binary frame is in a word, or held for the next.
  ListerCounts counts() const {
    return {.input_frames = state.input_frames,
            .words = (state.binary_frames - state.frames_held) / 3,
            .dots = state.dots,
            .skipped_frames = state.input_frames - state.dots - state.binary_frames,
            .partial_word_frames = state.frames_held};
  }
};

}  // namespace tapewise

#endif  // TAPEWISE_LISTING_LISTER_H
