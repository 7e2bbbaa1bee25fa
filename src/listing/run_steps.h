// The run loop's state, and its steps, each of which writes one run of a
// block: a run of dots, a run of binary frames, or binary frames that
// follow one another with nothing between, across blocks.
#ifndef TAPEWISE_LISTING_RUN_STEPS_H
#define TAPEWISE_LISTING_RUN_STEPS_H

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "listing/block_masks.h"
#include "listing/lister.h"
#include "listing/word_format.h"
#include "listing/words.h"

namespace tapewise::runs {

// A line end is written as one store of this many line feeds, of which gap
// + 1 are kept; longer line ends go through the plain loop.
inline constexpr std::size_t kLineEndStore = 32;

using Line = ListState::Line;

// The listing's state while the loop runs, copied out of the ListState and
// back, so that the compiler keeps it in registers: it cannot tell that a
// store through a byte pointer leaves the state alone.
template <Words W>
struct Runs {
  unsigned char* out;
  const unsigned char* tape_end;  // how far W may read
  std::int64_t word_limit;
  std::int64_t dot_limit;
  std::uint64_t line_end;
  Line line;
  std::int64_t column;
  std::size_t frames_held;  // frames of word read so far, 0 to 2
  std::uint64_t word;       // the word begun, as a 64-bit value (word_format.h)

  std::size_t readable(const unsigned char* from) const {
    return static_cast<std::size_t>(tape_end - from);
  }

  void end_line() {
    std::memset(out, '\n', kLineEndStore);
    out += line_end;
    line = Line::kEmpty;
    column = 0;
  }

  // Puts a binary frame's two digits in the word, after the frames it
  // holds. Moving the count on is left to the caller: binary() does it
  // with no branch on whether the word is whole, the others with one.
  void add_frame(unsigned char frame) { word = with_frame(word, frame, frames_held); }

  // A run of dots, a line's worth at a time; every line holds at least one
  // dot, however small the limit.
  void dots(std::int64_t count) {
    if (line == Line::kWords) end_line();
    while (count > 0) {
      line = Line::kDots;
      const std::int64_t now = std::min(count, std::max<std::int64_t>(1, dot_limit + 1 - column));
      std::memset(out, '.', kBlock);
      out += now;
      column += now;
      count -= now;
      if (column > dot_limit) end_line();
    }
  }

  void put_word() {
    line = Line::kWords;
    store_word(out, word);
    if (++column > word_limit) {
      out += kWordDigits;
      end_line();
    } else {
      out += kWordWidth;
    }
  }

  // Whole words from frames that follow one another, eight at once where
  // W may read that far.
  void words(const unsigned char* from, std::size_t count) {
    if (count < kWordsAtOnce) {
      // As on a tape of mixed frames: a word or two at a time.
      for (; count != 0; --count, from += kWordFrames) {
        word = word_of(from);
        put_word();
      }
      return;
    }
    if (line_end == kWordWidth - kWordDigits && word_limit >= std::int64_t{kWordsAtOnce} - 1) {
      // A line end of two line feeds, as with the default gap, takes the
      // place of the two spaces: every word is 8 bytes, and eight words
      // hold at most one line end.
      for (; count >= kWordsAtOnce && readable(from) >= W::kReads; count -= kWordsAtOnce) {
        const std::int64_t ending = word_limit - column;  // the word that ends the line
        W::eight(from, static_cast<std::size_t>(std::min<std::int64_t>(ending, kWordsAtOnce)), out);
        from += kWordsAtOnce * kWordFrames;
        out += kWordsAtOnce * kWordWidth;
        column += kWordsAtOnce;
        if (ending < std::int64_t{kWordsAtOnce}) column -= word_limit + 1;
        line = column == 0 ? Line::kEmpty : Line::kWords;
      }
    }
    // Otherwise a line at a time: eight words at once with spaces, where
    // W would rather store words it does not keep than go a word at a
    // time, and the last separator on a line overwritten by the line end.
    while (count > 0) {
      line = Line::kWords;
      const auto now = static_cast<std::size_t>(std::min(
          static_cast<std::int64_t>(count), std::max<std::int64_t>(1, word_limit + 1 - column)));
      const std::size_t batches = W::kStoresPastWords ? now : now - now % kWordsAtOnce;
      std::size_t done = 0;
      for (; done < batches && readable(from) >= kWordFrames * done + W::kReads;
           done += kWordsAtOnce) {
        W::eight(from + kWordFrames * done, kWordsAtOnce, out + kWordWidth * done);
      }
      for (; done < now; ++done) {
        word = word_of(from + kWordFrames * done);
        store_word(out + kWordWidth * done, word);
      }
      from += kWordFrames * now;
      out += kWordWidth * now;
      column += static_cast<std::int64_t>(now);
      count -= now;
      if (column > word_limit) {
        out -= kWordWidth - kWordDigits;
        end_line();
      }
    }
  }

  // Binary frames that follow one another with nothing between, across
  // blocks: the rest of a word begun before them, the whole words, and the
  // first frames of a word they end within.
  void consecutive_binary(const unsigned char* from, std::size_t count) {
    for (; frames_held != 0 && count != 0; ++from, --count) {
      line = Line::kWords;
      add_frame(*from);
      if (++frames_held < kWordFrames) continue;
      frames_held = 0;
      put_word();
    }
    const std::size_t whole = count / kWordFrames;
    if (whole != 0) words(from, whole);
    from += whole * kWordFrames;
    for (count -= whole * kWordFrames; count != 0; ++from, --count) {
      line = Line::kWords;
      add_frame(*from);
      ++frames_held;
    }
  }

  // A run of binary frames, the set bits of run in a block: whole words at
  // once where three frames or more follow one another, and otherwise a
  // frame at a time, without a guess at whether the frame ends a word: the
  // word so far is stored every time, and kept when it is whole.
  void binary(const unsigned char* block, std::uint64_t run) {
    if (line == Line::kDots) end_line();
    while (run != 0) {
      line = Line::kWords;
      const int at = std::countr_zero(run);
      if (frames_held == 0 && std::countr_one(run >> at) >= static_cast<int>(kWordFrames)) {
        const auto whole = static_cast<std::size_t>(std::countr_one(run >> at)) / kWordFrames;
        words(block + at, whole);
        run &= ~below(at + static_cast<int>(kWordFrames * whole));
        continue;
      }
      add_frame(block[at]);
      store_word(out, word);
      const bool whole = frames_held == kWordFrames - 1;
      frames_held = whole ? 0 : frames_held + 1;
      out += whole ? kWordWidth : 0;
      column += whole ? 1 : 0;
      run &= run - 1;
      // One test for both, lest a guess be made at whole.
      if ((static_cast<unsigned>(whole) & static_cast<unsigned>(column > word_limit)) != 0) {
        out -= kWordWidth - kWordDigits;
        end_line();
      }
    }
  }
};

}  // namespace tapewise::runs

#endif  // TAPEWISE_LISTING_RUN_STEPS_H
