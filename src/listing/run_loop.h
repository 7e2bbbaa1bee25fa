// The listing a run at a time, for the kernels: one loop, shaped by the way
// a kernel writes eight words at once.
//
// The plain loop's steps, taken a run at a time rather than a frame at a
// time. Blocks of up to 64 frames are sorted into bit masks of dots and of
// binary frames; skipped frames drop out of both. A run of dots lasts up to
// the next binary frame, and a run of binary frames up to the next dot. On a
// tape of mixed frames this meets one hard guess per run, where a frame at a
// time met one for nearly every frame. On a binary tape, where block after
// block holds nothing but binary frames, the words are written eight at a
// time and a line at a time, across the blocks:
//
//   "010203  777777  ...  000000\n\n"   perline + 1 words, then the line end
//
// A kernel instantiates list_words with a Words type of its own:
//
//   struct Words {
//     // How many frames from the first of eight words it may read.
//     static constexpr std::size_t kReads = ...;
//     // Whether storing eight words and keeping fewer is quicker than
//     // formatting the few one at a time.
//     static constexpr bool kStoresPastWords = ...;
//     // Stores eight words from the 24 frames at frames, 64 bytes at out:
//     // each word six octal digits and two spaces, except that word ending
//     // (if below 8) has two line feeds in place of the spaces.
//     static void eight(const unsigned char* frames, std::size_t ending,
//                       unsigned char* out);
//     // Whether it takes blocks of short runs a block at a time (see
//     // Runs::scatter), with pext, pdep, gather and kinds besides.
//     static constexpr bool kScatters = ...;
//   };
//
// and the instance runs in one function compiled for the kernel's
// instructions, everything here inlined into it. The plain loop,
// list_plain, is the one all of them must match.
#ifndef TAPEWISE_LISTING_RUN_LOOP_H
#define TAPEWISE_LISTING_RUN_LOOP_H

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "listing/lister.h"
#include "output.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tapewise::runs {

inline constexpr std::size_t kWordFrames = 3;
inline constexpr std::size_t kWordDigits = 6;
inline constexpr std::size_t kWordWidth = 8;  // the digits and the separator
inline constexpr std::size_t kWordsAtOnce = 8;

// A line end is written as one store of this many line feeds, of which gap
// + 1 are kept; longer line ends go through the plain loop.
inline constexpr std::size_t kLineEndStore = 32;
// The most one frame can add: a line end before it, a word, and another
// line end after it.
constexpr std::size_t most_per_frame(std::uint64_t line_end) {
  return 2 * static_cast<std::size_t>(line_end) + kWordWidth;
}

// Frames are looked at in blocks of 64, one bit each in a word.
inline constexpr std::size_t kBlock = 64;
static_assert(kListRunsOverStore >= std::max({kBlock, kLineEndStore, kWordsAtOnce* kWordWidth}) - 1,
              "a run of dots is stored a block at a time, a line end 32 line feeds at a time, "
              "and words eight at a time, of which one at least is kept");

// A word as a 64-bit value, its bytes counted from the lowest, as they lie
// in memory on a little-endian machine: frame k's two digits are bytes 2k
// and 2k + 1, the separator bytes 6 and 7. Each frame's six bits
// are put in both bytes of a 16-bit lane; then the first byte keeps bits
// 3-5, shifted down, and the second bits 0-2.
inline constexpr std::uint64_t kFirstDigits = 0x0000000700070007;
inline constexpr std::uint64_t kSecondDigits = 0x0000070007000700;
inline constexpr std::uint64_t kWordBlank = 0x2020303030303030;  // "000000  "
inline constexpr std::uint64_t word_of(std::uint64_t lanes) {
  lanes |= lanes << 8;
  return ((lanes >> 3) & kFirstDigits) | (lanes & kSecondDigits) | kWordBlank;
}
inline std::uint64_t word_of(const unsigned char* frames) {
  return word_of(std::uint64_t{frames[0]} | std::uint64_t{frames[1]} << 16 |
                 std::uint64_t{frames[2]} << 32);
}
static_assert(word_of(0x83 | 0x82 << 16 | 0xBFULL << 32) == 0x2020'3737'3230'3330,
              "frames 0x83 0x82 0xBF are \"030277  \" in memory");
// A line end of two line feeds in place of a word's two spaces, as the
// bits to flip: "  " ^ "\n\n".
inline constexpr std::uint64_t kLineEndFlip = 0x2A2A000000000000;
static_assert((kWordBlank ^ kLineEndFlip) == 0x0A0A303030303030);

// Sixteen blank words, "000000  ", but for the ninth, "000000\n\n", for the
// vector kernels to lay under eight words' digits.
inline constexpr auto kBlankWords = [] {
  std::array<unsigned char, 2 * kWordsAtOnce * kWordWidth> blanks{};
  for (std::size_t i = 0; i < blanks.size(); ++i) {
    const std::uint64_t word =
        i / kWordWidth == kWordsAtOnce ? kWordBlank ^ kLineEndFlip : kWordBlank;
    blanks[i] = static_cast<unsigned char>(word >> (8 * (i % kWordWidth)));
  }
  return blanks;
}();
// The 64 bytes of blanks for eight words whose word ending (8 for none)
// ends the line.
inline const unsigned char* blanks_for(std::size_t ending) {
  return kBlankWords.data() + (kWordsAtOnce - ending) * kWordWidth;
}

// Each frame's two digits, for words that are read a frame at a time.
inline constexpr auto kFrameDigits = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned frame = 0; frame < 256; ++frame) table[frame] = word_of(frame) & 0xFFFF;
  return table;
}();
// Frame k's two digits alone, at the word's bytes 2k and 2k + 1.
inline std::uint64_t digits_of(unsigned char frame, std::size_t k) {
  return kFrameDigits[frame] << (16 * k);
}
// A word's value is laid out as above whatever the machine's byte order:
// these move it between memory and a value, swapping its bytes on a
// big-endian machine.
inline std::uint64_t in_memory_order(std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(word);
  return word;
}
inline void store_word(unsigned char* out, std::uint64_t word) {
  word = in_memory_order(word);
  std::memcpy(out, &word, kWordWidth);
}
inline std::uint64_t load_word(const unsigned char* from) {
  std::uint64_t word = 0;
  std::memcpy(&word, from, kWordWidth);
  return in_memory_order(word);
}

// The bits below bit n; all of them when n is 64.
inline std::uint64_t below(int n) {
  return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

struct Masks {
  std::uint64_t dots = 0;    // frames without bit 7
  std::uint64_t binary = 0;  // frames with bit 7 and not bit 6
};

inline Masks masks_of(const unsigned char* frames, std::size_t size) {
  Masks masks;
  for (std::size_t i = 0; i < size; ++i) {
    masks.dots |= static_cast<std::uint64_t>(frames[i] < 0x80) << i;
    masks.binary |= static_cast<std::uint64_t>((frames[i] & 0xC0) == 0x80) << i;
  }
  return masks;
}

#if defined(__SSE2__)
// Bit 7 of each byte, and bit 6 moved up to bit 7, gathered 16 at a time.
inline Masks masks_of_block(const unsigned char* frames) {
  std::uint64_t bit7 = 0;
  std::uint64_t bit6 = 0;
  for (unsigned i = 0; i < kBlock; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames + i));
    bit7 |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(bytes))} << i;
    bit6 |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_slli_epi16(bytes, 1)))}
            << i;
  }
  return {.dots = ~bit7, .binary = bit7 & ~bit6};
}
#else
inline Masks masks_of_block(const unsigned char* frames) { return masks_of(frames, kBlock); }
#endif

// The masks of the block of size frames at at, in a tape whose last block
// may be short: then, where the tape has 64 frames, its last 64 are read.
inline Masks blocks_of(std::span<const unsigned char> tape, std::size_t at, std::size_t size) {
  if (size == kBlock) return masks_of_block(tape.data() + at);
  if (tape.size() < kBlock) return masks_of(tape.data() + at, size);
  const Masks last = masks_of_block(tape.data() + tape.size() - kBlock);
  const auto unread = static_cast<int>(kBlock - size);
  return {.dots = last.dots >> unread, .binary = last.binary >> unread};
}

using Line = ListState::Line;

// What a frame of a block of random bytes adds, for blocks taken without a
// branch on each frame (see Runs::scatter): a line end or not, then a dot,
// a word or nothing. A word's eight bytes are left as a hole, filled once
// the block's frames are all placed. Indexed by 3 * line end + kind.
struct Tokens {
  static constexpr std::size_t kWidth = 16;
  static constexpr std::uint64_t kMostLineEnd = kWidth - kWordWidth;
  enum Kind : unsigned char { kNothing = 0, kDot = 1, kWord = 2 };
  struct Token {
    std::array<unsigned char, kWidth> bytes;
    std::uint8_t length;
    std::uint8_t hole;   // where the word goes
    std::uint8_t words;  // 1 for a word, else 0
  };
  std::array<Token, 6> token{};

  explicit Tokens(std::uint64_t line_end) {
    for (unsigned ends = 0; ends < 2; ++ends) {
      for (unsigned kind = 0; kind < 3; ++kind) {
        Token& t = token[3 * ends + kind];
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

// The listing's state while the loop runs, copied out of the ListState and
// back, so that the compiler keeps it in registers: it cannot tell that a
// store through a byte pointer leaves the state alone.
template <class Words>
struct Runs {
  unsigned char* out;
  const unsigned char* tape_end;  // how far Words may read
  std::int64_t word_limit;
  std::int64_t dot_limit;
  std::uint64_t line_end;
  Line line;
  std::int64_t column;
  std::size_t frames;
  std::uint64_t word;  // the digits as they lie in memory, and the separator

  std::size_t readable(const unsigned char* from) const {
    return static_cast<std::size_t>(tape_end - from);
  }

  void end_line() {
    std::memset(out, '\n', kLineEndStore);
    out += line_end;
    line = Line::kEmpty;
    column = 0;
  }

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

  // Whole words from side-by-side frames, eight at once where Words may
  // read that far.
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
      for (; count >= kWordsAtOnce && readable(from) >= Words::kReads; count -= kWordsAtOnce) {
        const std::int64_t ending = word_limit - column;  // the word that ends the line
        Words::eight(from, static_cast<std::size_t>(std::min<std::int64_t>(ending, kWordsAtOnce)),
                     out);
        from += kWordsAtOnce * kWordFrames;
        out += kWordsAtOnce * kWordWidth;
        column += kWordsAtOnce;
        if (ending < std::int64_t{kWordsAtOnce}) column -= word_limit + 1;
        line = column == 0 ? Line::kEmpty : Line::kWords;
      }
    }
    // Otherwise a line at a time: eight words at once with spaces, where
    // Words would rather store words it does not keep than go a word at a
    // time, and the last separator on a line overwritten by the line end.
    while (count > 0) {
      line = Line::kWords;
      const auto now = static_cast<std::size_t>(std::min(
          static_cast<std::int64_t>(count), std::max<std::int64_t>(1, word_limit + 1 - column)));
      const std::size_t batches = Words::kStoresPastWords ? now : now - now % kWordsAtOnce;
      std::size_t done = 0;
      for (; done < batches && readable(from) >= kWordFrames * done + Words::kReads;
           done += kWordsAtOnce) {
        Words::eight(from + kWordFrames * done, kWordsAtOnce, out + kWordWidth * done);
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

  // Binary frames side by side: the rest of a word begun before them, the
  // whole words, and the first frames of a word they end within.
  void side_by_side(const unsigned char* from, std::size_t count) {
    for (; frames != 0 && count != 0; ++from, --count) {
      line = Line::kWords;
      word = (word & ~(std::uint64_t{0xFFFF} << (16 * frames))) | digits_of(*from, frames);
      if (++frames < kWordFrames) continue;
      frames = 0;
      put_word();
    }
    const std::size_t whole = count / kWordFrames;
    if (whole != 0) words(from, whole);
    from += whole * kWordFrames;
    for (count -= whole * kWordFrames; count != 0; ++from, --count) {
      line = Line::kWords;
      word = (word & ~(std::uint64_t{0xFFFF} << (16 * frames))) | digits_of(*from, frames);
      ++frames;
    }
  }

  // A run of binary frames, the set bits of run in a block: whole words at
  // once where three frames or more stand side by side, and otherwise a
  // frame at a time, without a guess at whether the frame ends a word: the
  // word so far is stored every time, and kept when it is whole.
  void binary(const unsigned char* block, std::uint64_t run) {
    if (line == Line::kDots) end_line();
    while (run != 0) {
      line = Line::kWords;
      const int at = std::countr_zero(run);
      if (frames == 0 && std::countr_one(run >> at) >= static_cast<int>(kWordFrames)) {
        const auto whole = static_cast<std::size_t>(std::countr_one(run >> at)) / kWordFrames;
        words(block + at, whole);
        run &= ~below(at + static_cast<int>(kWordFrames * whole));
        continue;
      }
      word = (word & ~(std::uint64_t{0xFFFF} << (16 * frames))) | digits_of(block[at], frames);
      store_word(out, word);
      const bool whole = frames == kWordFrames - 1;
      frames = whole ? 0 : frames + 1;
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

  // A block of frames like random bytes, where runs of one kind are one or
  // two frames long and any guess at the next frame's kind is wrong as often
  // as right: the line ends, dots and word ends of all its frames are worked
  // out at once on bit masks, and each frame then adds its token with no
  // branch on its kind. Only where no line can reach its limit within the
  // block; false, having written nothing, where one might.
  bool scatter(const unsigned char* block, const Masks& masks, const Tokens& tokens) {
    // The first line in the block may go on from before it; the others start
    // in it.
    const int binary = std::popcount(masks.binary);
    const int most_words = (binary + static_cast<int>(frames)) / static_cast<int>(kWordFrames);
    if ((line == Line::kDots ? column : 0) + std::popcount(masks.dots) > dot_limit ||
        (line == Line::kWords ? column : 0) + most_words > word_limit) {
      return false;
    }
    const std::uint64_t seen = masks.dots | masks.binary;
    // In the order of the frames that are not skipped, a line ends before a
    // frame whose kind is not the one before it; the first is compared with
    // the line the block starts on.
    const std::uint64_t dots_in_turn = Words::pext(masks.dots, seen);
    const std::uint64_t after_dot = dots_in_turn << 1 | (line == Line::kDots ? 1U : 0U);
    std::uint64_t ends_in_turn = (dots_in_turn ^ after_dot) & below(std::popcount(seen));
    if (line == Line::kEmpty) ends_in_turn &= ~std::uint64_t{1};
    const std::uint64_t ends = Words::pdep(ends_in_turn, seen);
    const std::uint64_t wholes = Words::pdep(kEveryThird >> frames, masks.binary);

    // The binary frames in turn, after those of the word begun before them.
    // (The scratch arrays are aligned as the compiler would align them for
    // 64-byte stores anyway; saying so keeps them aligned where
    // AddressSanitizer moves stack frames to the heap, which g++ otherwise
    // places at 32 bytes while storing as if at 64.)
    alignas(64) std::array<unsigned char, kWordFrames + kBlock + kBlock> held;
    for (std::size_t k = 0; k < frames; ++k) {
      held[k] =
          static_cast<unsigned char>((word >> (16 * k) & 7) << 3 | (word >> (16 * k + 8) & 7));
    }
    Words::gather(block, masks.binary, held.data() + frames);

    alignas(64) std::array<unsigned char, kBlock> kinds;
    Words::kinds(ends, masks.dots, wholes, seen, kinds.data());
    std::array<unsigned char*, kBlock / kWordFrames + 2> holes;
    std::size_t words = 0;
    for (int i = 0, n = std::popcount(seen); i < n; ++i) {
      const Tokens::Token& token = tokens.token[kinds[static_cast<std::size_t>(i)]];
      std::memcpy(out, token.bytes.data(), Tokens::kWidth);
      holes[words] = out + token.hole;
      words += token.words;
      out += token.length;
    }
    for (std::size_t k = 0; k < words; ++k) {
      const std::uint64_t whole = word_of(held.data() + kWordFrames * k);
      store_word(holes[k], whole);
    }

    frames = (frames + static_cast<std::size_t>(binary)) % kWordFrames;
    word = word_of(held.data() + kWordFrames * words);
    const std::uint64_t items = masks.dots | wholes;
    if (ends != 0) {
      column = std::popcount(items & ~below(63 - std::countl_zero(ends)));
    } else {
      column += std::popcount(items);
    }
    if (seen != 0) {
      line = (masks.dots >> (63 - std::countl_zero(seen)) & 1U) != 0 ? Line::kDots : Line::kWords;
    }
    return true;
  }
};

// The loop over a piece of tape, writing from out on; returns the end of
// what it wrote.
template <class Words>
unsigned char* list_blocks(ListState& state, std::span<const unsigned char> tape,
                           unsigned char* out) {  // NOLINT(readability-non-const-parameter)
  Runs<Words> runs{.out = out,
                   .tape_end = tape.data() + tape.size(),
                   .word_limit = state.word_limit,
                   .dot_limit = state.dot_limit,
                   .line_end = state.line_end,
                   .line = state.line,
                   .column = state.column,
                   .frames = state.frames,
                   .word = 0};
  runs.word = load_word(reinterpret_cast<const unsigned char*>(state.word.data()));
  // Blocks with more runs than this are taken a block at a time, where
  // Words can.
  constexpr int kManyRuns = 16;
  const bool scatter_here = Words::kScatters && state.line_end <= Tokens::kMostLineEnd;
  const Tokens tokens(scatter_here ? state.line_end : 0);
  for (std::size_t at = 0; at < tape.size();) {
    const std::size_t size = std::min(kBlock, tape.size() - at);
    const unsigned char* const block = tape.data() + at;
    const Masks masks = blocks_of(tape, at, size);
    if (masks.binary == ~std::uint64_t{0}) {
      // Nothing but binary frames: as many whole blocks of them as follow.
      std::size_t end = at + kBlock;
      while (end + kBlock <= tape.size() &&
             masks_of_block(tape.data() + end).binary == ~std::uint64_t{0}) {
        end += kBlock;
      }
      if (runs.line == Line::kDots) runs.end_line();
      runs.side_by_side(block, end - at);
      at = end;
      continue;
    }
    if constexpr (Words::kScatters) {
      if (scatter_here && size == kBlock &&
          std::popcount(masks.dots ^ masks.dots << 1) > kManyRuns &&
          runs.scatter(block, masks, tokens)) {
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
  state.frames = runs.frames;
  store_word(reinterpret_cast<unsigned char*>(state.word.data()), runs.word);
  return runs.out;
}

// The listing of a piece of tape with a kernel's Words.
template <class Words>
void list_words(ListState& state, std::span<const unsigned char> tape, Output& out) {
  if (state.line_end > kLineEndStore) {
    list_plain(state, tape, out);
    return;
  }
  out.transform(most_per_frame(state.line_end), tape, [&state](auto piece, unsigned char* to) {
    return list_blocks<Words>(state, piece, to);
  });
}

}  // namespace tapewise::runs

#endif  // TAPEWISE_LISTING_RUN_LOOP_H
