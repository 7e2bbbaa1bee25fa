// The block-at-a-time path, for blocks of frames like random bytes, where
// runs of one kind are one or two frames long and any guess at the next
// frame's kind is wrong as often as right: the line ends, dots and word
// ends of all the block's frames are worked out at once on bit masks, and
// each frame then adds a token of fixed size picked by its kind, with no
// branch on the kind. For a kernel whose Words are ScatteringWords.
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
// block's frames are all placed.
struct Tokens {
  static constexpr std::size_t kWidth = 16;
  static constexpr std::uint64_t kMostLineEnd = kWidth - kWordWidth;
  enum Kind : unsigned char { kNothing = 0, kDot = 1, kWord = 2 };
  // The tokens after a line end come this far after the same kinds without
  // one: a token's index is kAfterLineEnd * (line end) + kind.
  static constexpr unsigned char kAfterLineEnd = 3;
  static_assert(kAfterLineEnd == kWord + 1, "each kind once without a line end, then with one");

  struct Token {
    std::array<unsigned char, kWidth> bytes;
    std::uint8_t length;
    std::uint8_t hole;   // where the word goes
    std::uint8_t words;  // 1 for a word, else 0
  };
  std::array<Token, std::size_t{2} * kAfterLineEnd> token{};

  explicit Tokens(std::uint64_t line_end) {
    for (unsigned ends = 0; ends < 2; ++ends) {
      for (unsigned kind = 0; kind < kAfterLineEnd; ++kind) {
        Token& t = token[kAfterLineEnd * ends + kind];
        const std::size_t feeds = ends == 0 ? 0 : static_cast<std::size_t>(line_end);
        t.bytes.fill('.');
        std::fill_n(t.bytes.begin(), feeds, '\n');
        t.hole = static_cast<std::uint8_t>(feeds);
        t.length = static_cast<std::uint8_t>(feeds + (kind == kDot    ? 1
                                                      : kind == kWord ? kWordWidth
                                                                      : 0));
        t.words = kind == kWord ? 1 : 0;
      }
    }
  }
};

// Bits 2, 5, 8 ... 62: the binary frames that end a word, counted from the
// first after a word's end.
inline constexpr std::uint64_t kEveryThird = 0x4924924924924924;

// Writes a block a token a frame, only where no line can reach its limit
// within the block; false, having written nothing, where one might.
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
  // In the order of the frames that are not skipped, a line ends before a
  // frame whose kind is not the one before it; the first is compared with
  // the line the block starts on.
  const std::uint64_t dots_in_turn = W::pext(masks.dots, seen);
  const std::uint64_t after_dot = dots_in_turn << 1 | (runs.line == Line::kDots ? 1U : 0U);
  std::uint64_t ends_in_turn = (dots_in_turn ^ after_dot) & below(std::popcount(seen));
  if (runs.line == Line::kEmpty) ends_in_turn &= ~std::uint64_t{1};
  const std::uint64_t ends = W::pdep(ends_in_turn, seen);
  const std::uint64_t wholes = W::pdep(kEveryThird >> runs.frames_held, masks.binary);

  // The binary frames in turn, after those of the word begun before them.
  // (The scratch arrays are aligned as the compiler would align them for
  // 64-byte stores anyway; saying so keeps them aligned where
  // AddressSanitizer moves stack frames to the heap, which g++ otherwise
  // places at 32 bytes while storing as if at 64.)
  alignas(64) std::array<unsigned char, kWordFrames + kBlock + kBlock> held;
  for (std::size_t k = 0; k < runs.frames_held; ++k) held[k] = frame_bits(runs.word, k);
  W::gather(block, masks.binary, held.data() + runs.frames_held);

  alignas(64) std::array<unsigned char, kBlock> kinds;
  W::kinds(ends, masks.dots, wholes, seen, kinds.data());
  std::array<unsigned char*, kBlock / kWordFrames + 2> holes;
  std::size_t hole_count = 0;
  unsigned char* out = runs.out;
  for (int i = 0, n = std::popcount(seen); i < n; ++i) {
    const Tokens::Token& token = tokens.token[kinds[static_cast<std::size_t>(i)]];
    std::memcpy(out, token.bytes.data(), Tokens::kWidth);
    holes[hole_count] = out + token.hole;
    hole_count += token.words;
    out += token.length;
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
