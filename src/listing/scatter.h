// The block-at-a-time path, for blocks of frames like random bytes, where
// runs of one kind are one or two frames long and any guess at the next
// frame's kind is wrong as often as right: the line ends, dots and word
// ends of all the block's frames are worked out at once on bit masks (with
// BMI2's bit gathers where the kernel has them, else with carries), and
// each frame that makes something then adds a token of fixed size picked
// by its kind, two frames at a time, with no branch on the kind. For a
// kernel whose Words are ScatteringWords.
#ifndef TAPEWISE_LISTING_SCATTER_H
#define TAPEWISE_LISTING_SCATTER_H

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "listing/block_masks.h"
#include "listing/run_steps.h"
#include "listing/word_format.h"
#include "listing/words.h"

namespace tapewise::runs {

// What a frame of such a block adds: a line end or not, then a dot, a word
// or nothing. A word's eight bytes are left as a hole, filled once the
// block's frames are all placed. The frames are taken two at a time, each
// pair of tokens one store.
struct Tokens {
  static constexpr std::size_t kWidth = 16;
  static constexpr std::uint64_t kMostLineEnd = kWidth - kWordWidth;
  enum Kind : unsigned char { kNothing = 0, kDot = 1, kWord = 2 };
  // The tokens after a line end come this far after the same kinds without
  // one: a token's index is kAfterLineEnd * (line end) + kind.
  static constexpr unsigned char kAfterLineEnd = 3;
  static_assert(kAfterLineEnd == kWord + 1, "each kind once without a line end, then with one");
  static constexpr std::size_t kTokens = std::size_t{2} * kAfterLineEnd;

  // Two tokens, the pair's index kTokens * first + second.
  struct Pair {
    std::array<unsigned char, 2 * kWidth> bytes;
    std::uint8_t length;
    std::array<std::uint8_t, 2> holes;  // where its words go, the first first
    std::uint8_t words;                 // 0, 1 or 2
  };
  std::array<Pair, kTokens * kTokens> pair{};
  // Whether a pair's bytes but its words' holes lie in its first half, as
  // with line ends of up to three line feeds: a word, then a line end and
  // a dot.
  bool short_pairs = false;

  explicit Tokens(std::uint64_t line_end) : short_pairs(2 * line_end + kWordWidth + 1 <= kWidth) {
    // What each token is alone: its length, and where its word goes.
    std::array<std::size_t, kTokens> length{};
    std::array<std::size_t, kTokens> feeds{};
    for (std::size_t index = 0; index < kTokens; ++index) {
      const std::size_t kind = index % kAfterLineEnd;
      feeds[index] = index < kAfterLineEnd ? 0 : static_cast<std::size_t>(line_end);
      length[index] = feeds[index] + (kind == kDot ? 1 : kind == kWord ? kWordWidth : 0);
    }
    for (std::size_t first = 0; first < kTokens; ++first) {
      for (std::size_t second = 0; second < kTokens; ++second) {
        Pair& p = pair[kTokens * first + second];
        p.bytes.fill('.');
        std::fill_n(p.bytes.begin(), feeds[first], '\n');
        std::fill_n(p.bytes.begin() + static_cast<std::ptrdiff_t>(length[first]), feeds[second],
                    '\n');
        p.length = static_cast<std::uint8_t>(length[first] + length[second]);
        std::size_t offset = 0;
        for (const std::size_t token : {first, second}) {
          if (token % kAfterLineEnd == kWord) {
            p.holes[p.words++] = static_cast<std::uint8_t>(offset + feeds[token]);
          }
          offset += length[token];
        }
      }
    }
  }
};

// The frames of a block that a line end goes before, and its binary
// frames that end a word, given the line it starts on and the frames of a
// word held from before it.
struct Marks {
  std::uint64_t ends;
  std::uint64_t wholes;
};

// Bits 2, 5, 8 ... 62: the binary frames that end a word, counted from the
// first after a word's end.
inline constexpr std::uint64_t kEveryThird = 0x4924924924924924;

// With bit gathers: in the order of the frames that are not skipped, a
// line ends before a frame whose kind is not the one before it; the first
// is compared with the line the block starts on.
template <BitGatheringWords W>
Marks marks_by_gathers(const Masks& masks, Line line, std::size_t frames_held) {
  const std::uint64_t seen = masks.dots | masks.binary;
  const std::uint64_t dots_in_turn = W::pext(masks.dots, seen);
  const std::uint64_t after_dot = dots_in_turn << 1 | (line == Line::kDots ? 1U : 0U);
  std::uint64_t ends_in_turn = (dots_in_turn ^ after_dot) & below(std::popcount(seen));
  if (line == Line::kEmpty) ends_in_turn &= ~std::uint64_t{1};
  return {.ends = W::pdep(ends_in_turn, seen),
          .wholes = W::pdep(kEveryThird >> frames_held, masks.binary)};
}

// Of the binary frames set in a byte of a block's mask, those that end a
// word, for each number of frames of one held before the first.
inline constexpr auto kWordEndsInByte = [] {
  std::array<std::array<std::uint8_t, 256>, kWordFrames> ends{};
  for (std::size_t held = 0; held < kWordFrames; ++held) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      std::size_t frames = held;
      for (unsigned bit = 0; bit < 8; ++bit) {
        if ((byte >> bit & 1U) == 0) continue;
        if (++frames < kWordFrames) continue;
        frames = 0;
        ends[held][byte] = static_cast<std::uint8_t>(ends[held][byte] | 1U << bit);
      }
    }
  }
  return ends;
}();
static_assert(kWordEndsInByte[2][0b1011] == 0b0001 && kWordEndsInByte[1][0b1011] == 0b0010 &&
              kWordEndsInByte[0][0xFF] == 0b0010'0100);

// Without: the first frame not skipped after a frame of one kind is where
// a carry stops that starts at the frame after it and runs through the
// skipped frames between; a line end goes before it where it is of the
// other kind. Eight frames of a block, the first on the right, s for a
// skipped frame and B for a binary one, on a line of words:
//
//   frames                        . B s . s s B .
//   skipped                       0 0 1 0 1 1 0 0
//   after each binary frame, and  1 0 0 0 0 1 0 1   binary << 1, and 1 for
//   after the line before it                         the line of words
//   the sum, less skipped frames  1 0 0 1 0 0 0 1   the first frames after
//   ... that are dots             1 0 0 1 0 0 0 1   line ends before them
//
// and in the same way the binary frames first after a dot, here 0 1 0 0 0
// 0 1 0. The word ends are worked out a byte of the mask at a time.
inline Marks marks_by_carries(const Masks& masks, Line line, std::size_t frames_held) {
  const std::uint64_t skipped = ~(masks.dots | masks.binary);
  const auto first_after = [skipped](std::uint64_t frames, bool line_before) {
    return (skipped + (frames << 1 | (line_before ? 1U : 0U))) & ~skipped;
  };
  const std::uint64_t ends = (first_after(masks.binary, line == Line::kWords) & masks.dots) |
                             (first_after(masks.dots, line == Line::kDots) & masks.binary);
  std::uint64_t wholes = 0;
  for (int at = 0; at < 64; at += 8) {
    const std::size_t held =
        (frames_held + static_cast<std::size_t>(std::popcount(masks.binary & below(at)))) %
        kWordFrames;
    wholes |= std::uint64_t{kWordEndsInByte[held][masks.binary >> at & 0xFF]} << at;
  }
  return {.ends = ends, .wholes = wholes};
}

// Writes a block a token for each frame that makes something, two tokens
// a store, only where no line can reach its limit within the block; false,
// having written nothing, where one might.
template <ScatteringWords W>
bool scatter(Runs<W>& runs, const unsigned char* block, const Masks& masks, const Tokens& tokens) {
  // The first line in the block may go on from before it; the others start
  // in it.
  const int binary_frames = std::popcount(masks.binary);
  const int most_words =
      (binary_frames + static_cast<int>(runs.frames_held)) / static_cast<int>(kWordFrames);
  if ((runs.line == Line::kDots ? runs.column : 0) + std::popcount(masks.dots) > runs.dot_limit ||
      (runs.line == Line::kWords ? runs.column : 0) + most_words > runs.word_limit) {
    return false;
  }
  const std::uint64_t seen = masks.dots | masks.binary;
  const auto [ends, wholes] = [&] {
    if constexpr (BitGatheringWords<W>) {
      return marks_by_gathers<W>(masks, runs.line, runs.frames_held);
    } else {
      return marks_by_carries(masks, runs.line, runs.frames_held);
    }
  }();

  // The binary frames in turn, after those of the word begun before them.
  // (The scratch arrays are aligned as the compiler would align them for
  // 64-byte stores anyway; saying so keeps them aligned where
  // AddressSanitizer moves stack frames to the heap, which g++ otherwise
  // places at 32 bytes while storing as if at 64.)
  alignas(64) std::array<unsigned char, kWordFrames + kBlock + kBlock> held;
  // Both frames a word can hold, whatever it holds: a loop of a frame or
  // two would go wrong one block in two.
  held[0] = frame_bits(runs.word, 0);
  held[1] = frame_bits(runs.word, 1);
  W::gather(block, masks.binary, held.data() + runs.frames_held);

  // Only the frames that make something: dots, word ends and line ends
  // (a binary frame within a word adds nothing but a line end before it).
  // An odd last token is paired with nothing.
  const std::uint64_t making = masks.dots | wholes | ends;
  const int tokens_made = std::popcount(making);
  alignas(64) std::array<unsigned char, kBlock + 1> kinds;
  W::kinds(ends, masks.dots, wholes, making, kinds.data());
  kinds[static_cast<std::size_t>(tokens_made)] = Tokens::kNothing;
  std::array<unsigned char*, kBlock / kWordFrames + 3> holes;
  std::size_t hole_count = 0;
  unsigned char* out = runs.out;
  for (std::size_t i = 0; i < static_cast<std::size_t>(tokens_made); i += 2) {
    const Tokens::Pair& pair = tokens.pair[Tokens::kTokens * kinds[i] + kinds[i + 1]];
    std::memcpy(out, pair.bytes.data(), Tokens::kWidth);
    if (!tokens.short_pairs) {
      std::memcpy(out + Tokens::kWidth, pair.bytes.data() + Tokens::kWidth, Tokens::kWidth);
    }
    holes[hole_count] = out + pair.holes[0];
    holes[hole_count + 1] = out + pair.holes[1];
    hole_count += pair.words;
    out += pair.length;
  }
  for (std::size_t k = 0; k < hole_count; ++k) {
    store_word(holes[k], word_of(held.data() + kWordFrames * k));
  }
  runs.out = out;

  runs.frames_held = (runs.frames_held + static_cast<std::size_t>(binary_frames)) % kWordFrames;
  runs.word = word_of(held.data() + kWordFrames * hole_count);
  const std::uint64_t items = masks.dots | wholes;
  if (ends != 0) {
    runs.column = std::popcount(items & ~below(63 - std::countl_zero(ends)));
  } else {
    runs.column += std::popcount(items);
  }
  if (seen != 0) {
    runs.line =
        (masks.dots >> (63 - std::countl_zero(seen)) & 1U) != 0 ? Line::kDots : Line::kWords;
  }
  return true;
}

}  // namespace tapewise::runs

#endif  // TAPEWISE_LISTING_SCATTER_H
