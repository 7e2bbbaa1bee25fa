// A listing read back into its tape.
//
// Each word of six octal digits gives three binary frames, high digits
// first, and each dot one blank frame; spaces, tabs, line feeds and CR LF
// between them are passed over:
//
//   "010203  777777\n\n.."  ->  81 82 83 BF BF BF 00 00
//
// A word is a run of digits between any two other bytes. Any other run of
// digits, an 8 or a 9, a lone CR and any other byte stop the reading at
// the first byte that cannot be read, with its line and column.
#ifndef TAPEWISE_UNLISTING_UNLISTER_H
#define TAPEWISE_UNLISTING_UNLISTER_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "output.h"
#include "tapewise/tapewise.h"

namespace tapewise {

// Everything the reading carries from byte to byte and piece to piece.
struct UnlistState {
  // The fast loop takes over only between two items: no digits held, no
  // CR waiting for its LF, no error.
  bool between_items() const { return digits == 0 && !return_pending && !error; }

  // Bytes read before the current piece, and after it all of them; once
  // there is an error, those up to the one that showed it.
  std::uint64_t offset = 0;
  std::uint64_t line = 1;        // counted from 1, as the error reports it
  std::uint64_t line_start = 0;  // offset of the current line's first byte
  std::uint32_t word = 0;        // the digits of the word being read
  unsigned digits = 0;           // how many, 0 to 6
  bool return_pending = false;   // the last byte was a CR
  std::uint64_t words = 0;
  std::uint64_t dots = 0;
  std::optional<ListingError> error;
};

// A loop that reads a piece of listing: its frames go from out on, and the
// end of them is returned. It stops at an error, which it leaves in state;
// once there is one it reads nothing more.
using UnlistLoop = unsigned char* (*)(UnlistState& state, std::span<const unsigned char> listing,
                                      unsigned char* out);

// One byte at a time, by the table of what each byte is. The loop the fast
// one must match.
unsigned char* unlist_plain(UnlistState& state, std::span<const unsigned char> listing,
                            unsigned char* out);
// Eight bytes at a time where they are a word and its separators, or eight
// dots, and a byte at a time elsewhere.
unsigned char* unlist_fast(UnlistState& state, std::span<const unsigned char> listing,
                           unsigned char* out);

// The end of the listing: a word of six digits just before it is written;
// one cut short, or a CR just before it, is the error.
void unlist_end(UnlistState& state, Output& out);

// The reading's state between pieces, and the loop that carries it.
struct Unlisting {
  explicit Unlisting(UnlistLoop unlist = unlist_fast) : loop(unlist) {}

  // The most frames one byte can give: the byte after a word gives its
  // three frames, and a dot one more.
  static constexpr std::size_t kMostFramesPerByte = 4;

  UnlistLoop loop;
  UnlistState state;

  void write(std::span<const unsigned char> listing, Output& out) {
    out.transform(kMostFramesPerByte, listing,
                  [this](auto piece, unsigned char* to) { return loop(state, piece, to); });
  }
  void close(Output& out) { unlist_end(state, out); }

  UnlisterCounts counts() const {
    return {.input_bytes = state.offset, .words = state.words, .dots = state.dots};
  }
};

}  // namespace tapewise

#endif  // TAPEWISE_UNLISTING_UNLISTER_H
