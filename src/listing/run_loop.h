// The listing a run at a time, for the kernels: one loop, instantiated with
// each kernel's Words (words.h), which must write what the plain loop,
// list_plain, writes.
//
// The plain loop's steps, taken a run at a time rather than a frame at a
// time. A block of 64 frames is sorted into bit masks of dots and of binary
// frames (block_masks.h); a run of dots lasts up to the next binary frame,
// and a run of binary frames up to the next dot. Which way a block goes:
//
//   nothing but binary frames   with as many such blocks as follow, as one
//                               stretch of consecutive frames, eight words
//                               at a time, a line at a time (Runs::
//                               consecutive_binary): a binary tape needs no
//                               look at the masks in between.
//   more than 16 runs           where W is ScatteringWords and no line can
//                               fill within the block, the whole block at
//                               once, with no branch on each frame's kind
//                               (scatter.h): random bytes meet a wrong guess
//                               every other frame on the next path.
//   otherwise                   a run at a time (Runs::dots, Runs::binary):
//                               on a tape of mixed frames, one hard guess a
//                               run, where a frame at a time met one for
//                               nearly every frame.
//
// The words written eight at a time look like this with the default gap:
//
//   "010203  777777  ...  000000\n\n"   perline + 1 words, then the line end
#ifndef TAPEWISE_LISTING_RUN_LOOP_H
#define TAPEWISE_LISTING_RUN_LOOP_H

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "listing/block_masks.h"
#include "listing/lister.h"
#include "listing/run_steps.h"
#include "listing/scatter.h"
#include "listing/word_format.h"
#include "listing/words.h"
#include "output.h"

namespace tapewise::runs {

static_assert(kRunLoopOverStore >= std::max({kBlock - 1, kLineEndStore - 1,
                                             (kWordsAtOnce - 1) * kWordWidth, Tokens::kWidth}),
              "a run of dots is stored a block at a time and a line end 32 line feeds at a "
              "time, each keeping one at least; words eight at a time, keeping one at least; "
              "and a token 16 bytes at a time, keeping none at least");

// The most one frame can add: a line end before it, a word, and another
// line end after it.
constexpr std::size_t most_per_frame(std::uint64_t line_end) {
  return 2 * static_cast<std::size_t>(line_end) + kWordWidth;
}

// The masks of the block of size frames at at, in a tape whose last block
// may be short: then, where the tape has 64 frames, its last 64 are read.
template <Words W>
Masks masks_at(std::span<const unsigned char> tape, std::size_t at, std::size_t size) {
  if (size == kBlock) return W::masks(tape.data() + at);
  if (tape.size() < kBlock) return masks_of(tape.data() + at, size);
  const Masks last = W::masks(tape.data() + tape.size() - kBlock);
  const auto unread = static_cast<int>(kBlock - size);
  return {.dots = last.dots >> unread, .binary = last.binary >> unread};
}

// Where the whole blocks of binary frames from at on end.
template <Words W>
std::size_t binary_stretch_end(std::span<const unsigned char> tape, std::size_t at) {
  while (at + kBlock <= tape.size() && W::masks(tape.data() + at).binary == ~std::uint64_t{0}) {
    at += kBlock;
  }
  return at;
}

// The loop over a piece of tape, writing from out on; returns the end of
// what it wrote.
template <Words W>
unsigned char* list_blocks(ListState& state, std::span<const unsigned char> tape,
                           unsigned char* out) {  // NOLINT(readability-non-const-parameter)
  Runs<W> runs{.out = out,
               .tape_end = tape.data() + tape.size(),
               .word_limit = state.word_limit,
               .dot_limit = state.dot_limit,
               .line_end = state.line_end,
               .line = state.line,
               .column = state.column,
               .frames_held = state.frames_held,
               .word = 0};
  runs.word = load_word(reinterpret_cast<const unsigned char*>(state.word.data()));
  // Blocks with more runs than this are taken a block at a time, where W
  // can.
  constexpr int kManyRuns = 16;
  const bool scatter_here = ScatteringWords<W> && state.line_end <= Tokens::kMostLineEnd;
  // Made at the first block taken a block at a time, not at every call: a
  // 64 KiB read is some five calls, and building the pairs at each took a
  // tenth of the time of a binary tape's listing, which seldom takes that
  // path.
  std::optional<Tokens> tokens;
  // Counted here, where stores through out cannot touch them; the frames
  // skipped are the rest.
  std::uint64_t dots = 0;
  std::uint64_t binary_frames = 0;
  for (std::size_t at = 0; at < tape.size();) {
    const std::size_t size = std::min(kBlock, tape.size() - at);
    const unsigned char* const block = tape.data() + at;
    const Masks masks = masks_at<W>(tape, at, size);
    if (masks.binary == ~std::uint64_t{0}) {
      const std::size_t end = binary_stretch_end<W>(tape, at + kBlock);
      if (runs.line == Line::kDots) runs.end_line();
      runs.consecutive_binary(block, end - at);
      binary_frames += end - at;
      at = end;
      continue;
    }
    dots += static_cast<std::uint64_t>(std::popcount(masks.dots));
    binary_frames += static_cast<std::uint64_t>(std::popcount(masks.binary));
    if constexpr (ScatteringWords<W>) {
      if (scatter_here && size == kBlock &&
          std::popcount(masks.dots ^ masks.dots << 1) > kManyRuns &&
          scatter(runs, block, masks, tokens ? *tokens : tokens.emplace(state.line_end))) {
        at += size;
        continue;
      }
    }
    for (std::uint64_t todo = masks.dots | masks.binary; todo != 0;) {
      std::uint64_t run = 0;
      if ((masks.dots >> std::countr_zero(todo) & 1U) != 0) {
        run = todo & below(std::countr_zero(masks.binary & todo));
        runs.dots(std::popcount(run));
      } else {
        run = todo & below(std::countr_zero(masks.dots & todo));
        runs.binary(block, run);
      }
      todo &= ~run;
    }
    at += size;
  }
  state.line = runs.line;
  state.column = runs.column;
  state.frames_held = runs.frames_held;
  state.input_frames += tape.size();
  state.dots += dots;
  state.binary_frames += binary_frames;
  store_word(reinterpret_cast<unsigned char*>(state.word.data()), runs.word);
  return runs.out;
}

// The listing of a piece of tape with a kernel's Words, as list_plain
// writes it; line ends longer than one store go through list_plain itself.
template <Words W>
void list_words(ListState& state, std::span<const unsigned char> tape, Output& out) {
  if (state.line_end > kLineEndStore) {
    list_plain(state, tape, out);
    return;
  }
  out.transform(most_per_frame(state.line_end), tape, [&state](auto piece, unsigned char* to) {
    return list_blocks<W>(state, piece, to);
  });
}

}  // namespace tapewise::runs

#endif  // TAPEWISE_LISTING_RUN_LOOP_H
