#include "listing/lister.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tapewise {

namespace {

enum class Frame : std::uint8_t { kDot, kBinary, kSkipped };

constexpr auto kFrameClass = [] {
  std::array<Frame, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    if ((byte & 0x80) == 0) {
      table[byte] = Frame::kDot;
    } else {
      table[byte] = (byte & 0x40) == 0 ? Frame::kBinary : Frame::kSkipped;
    }
  }
  return table;
}();

// Six data bits are exactly two octal digits.
constexpr auto kOctalPair = [] {
  std::array<std::array<char, 2>, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const unsigned bits = byte & 0x3F;
    table[byte] = {static_cast<char>('0' + (bits >> 3)), static_cast<char>('0' + (bits & 7))};
  }
  return table;
}();

constexpr std::uint32_t kWordFrames = 3;
constexpr std::size_t kWordDigits = 6;
constexpr std::size_t kWordWidth = 8;  // the digits and the separator

// The fast loop writes a line end as one store of this many line feeds, of
// which it keeps gap + 1; longer line ends go through the plain loop.
constexpr std::size_t kLineEndStore = 32;
// The most one frame can add: a line end before it, a word, and another
// line end after it.
constexpr std::size_t kMostPerFrame = 2 * kLineEndStore + kWordWidth;

// The two digits of each frame as the two bytes of a word in memory, and
// the separator after a word's six digits.
constexpr auto kDigitPair = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    table[byte] = static_cast<std::uint64_t>(kOctalPair[byte][0]) |
                  static_cast<std::uint64_t>(kOctalPair[byte][1]) << 8;
  }
  return table;
}();
// (On a big-endian machine the bytes would lie the other way round, and the
// plain loop does all the listing.)
constexpr bool kLittleEndian = std::endian::native == std::endian::little;
constexpr std::uint64_t kSeparator = std::uint64_t{' '} << 48 | std::uint64_t{' '} << 56;

// Frames are looked at in blocks of 64, one bit each in a word.
constexpr std::size_t kBlock = 64;
static_assert(kListRunsOverStore >= std::max(kBlock, kLineEndStore) - 1,
              "a run of dots is stored a block at a time, a line end 32 line feeds at a time");

// The bits below bit n; all of them when n is 64.
std::uint64_t below(int n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }

struct Masks {
  std::uint64_t dots = 0;    // frames without bit 7
  std::uint64_t binary = 0;  // frames with bit 7 and not bit 6
};

Masks masks_of(const unsigned char* frames, std::size_t size) {
  Masks masks;
  for (std::size_t i = 0; i < size; ++i) {
    masks.dots |= static_cast<std::uint64_t>(frames[i] < 0x80) << i;
    masks.binary |= static_cast<std::uint64_t>((frames[i] & 0xC0) == 0x80) << i;
  }
  return masks;
}

#if defined(__SSE2__)
// Bit 7 of each byte, and bit 6 moved up to bit 7, gathered 16 at a time.
Masks masks_of_block(const unsigned char* frames) {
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
Masks masks_of_block(const unsigned char* frames) { return masks_of(frames, kBlock); }
#endif

using Line = ListState::Line;

// One line feed, then gap more.
void newlin(Output& out, const ListState& state) { out.fill('\n', state.line_end); }

void end_line(Output& out, ListState& state) {
  newlin(out, state);
  state.line = Line::kEmpty;
  state.column = 0;
}

}  // namespace

void list_plain(ListState& state, std::span<const unsigned char> tape, Output& out) {
  for (const unsigned char frame : tape) {
    if (!out.ok()) break;
    switch (kFrameClass[frame]) {
      case Frame::kDot:
        if (state.line == Line::kWords) end_line(out, state);
        state.line = Line::kDots;
        out.put('.');
        if (++state.column > state.dot_limit) end_line(out, state);
        break;
      case Frame::kBinary:
        if (state.line == Line::kDots) end_line(out, state);
        state.line = Line::kWords;
        // Each frame adds two digits to the word as it will be shown.
        std::memcpy(&state.word[2 * state.frames], kOctalPair[frame].data(), 2);
        if (++state.frames < kWordFrames) break;
        state.frames = 0;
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

namespace {

// The listing's state while the fast loop runs, copied out of the
// ListState and back, so that the compiler keeps it in registers: it cannot
// tell that a store through a byte pointer leaves the state alone.
struct Runs {
  unsigned char* out;
  std::int64_t word_limit;
  std::int64_t dot_limit;
  std::uint64_t line_end;
  Line line;
  std::int64_t column;
  std::size_t frames;
  std::uint64_t word;  // the digits as they lie in memory, and the separator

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
    std::memcpy(out, &word, kWordWidth);
    if (++column > word_limit) {
      out += kWordDigits;
      end_line();
    } else {
      out += kWordWidth;
    }
  }

  // A run of binary frames, the set bits of run in a block: whole words at
  // once where three frames stand side by side, as on a binary tape, and
  // otherwise a frame at a time.
  void binary(const unsigned char* block, std::uint64_t run) {
    if (line == Line::kDots) end_line();
    while (run != 0) {
      int at = std::countr_zero(run);
      if (frames == 0) {
        const int side_by_side = std::countr_one(run >> at);
        for (const int end = at + side_by_side - side_by_side % 3; at < end; at += 3) {
          const unsigned char* const f = block + at;
          word = kDigitPair[f[0]] | kDigitPair[f[1]] << 16 | kDigitPair[f[2]] << 32 | kSeparator;
          put_word();
        }
        run &= ~below(at);
        if (run == 0) break;
        at = std::countr_zero(run);
      }
      line = Line::kWords;
      const std::size_t shift = 16 * frames;
      word = (word & ~(std::uint64_t{0xFFFF} << shift)) | kDigitPair[block[at]] << shift;
      run &= run - 1;
      if (++frames < kWordFrames) continue;
      frames = 0;
      put_word();
    }
  }
};

// The plain loop's steps, taken a run at a time rather than a frame at a
// time. Blocks of up to 64 frames are sorted into bit masks of dots and of
// binary frames; skipped frames drop out of both. A run of dots lasts up to
// the next binary frame, and a run of binary frames up to the next dot. On a
// tape of mixed frames this meets one hard guess per run, where a frame at a
// time met one for nearly every frame.
// (The listing writes through out, by way of Runs.)
unsigned char* list_blocks(ListState& state, std::span<const unsigned char> tape,
                           unsigned char* out) {  // NOLINT(readability-non-const-parameter)
  Runs runs{.out = out,
            .word_limit = state.word_limit,
            .dot_limit = state.dot_limit,
            .line_end = state.line_end,
            .line = state.line,
            .column = state.column,
            .frames = state.frames,
            .word = 0};
  std::memcpy(&runs.word, state.word.data(), sizeof runs.word);
  for (std::size_t at = 0; at < tape.size(); at += kBlock) {
    const std::size_t size = std::min(kBlock, tape.size() - at);
    const unsigned char* const block = tape.data() + at;
    const Masks masks = size == kBlock ? masks_of_block(block) : masks_of(block, size);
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
  }
  state.line = runs.line;
  state.column = runs.column;
  state.frames = runs.frames;
  std::memcpy(state.word.data(), &runs.word, sizeof runs.word);
  return runs.out;
}

}  // namespace

// tapewise [perline [gap]] < tape > listing
void list_runs(ListState& state, std::span<const unsigned char> tape, Output& out) {
  if (state.line_end > kLineEndStore || !kLittleEndian) {
    list_plain(state, tape, out);
    return;
  }
  out.transform(kMostPerFrame, tape,
                [&state](auto piece, unsigned char* to) { return list_blocks(state, piece, to); });
}

}  // namespace tapewise
