#include "unlisting/unlister.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "listing/listing_format.h"

namespace tapewise {

namespace {

using listing_format::kBlankFrame;
using listing_format::kWordFrame;
constexpr unsigned kWordDigits = listing_format::kWordDigits;

// What a byte is to the reading.
enum class Byte : std::uint8_t { kOctal, kNotOctal, kDot, kBlank, kLineFeed, kReturn, kOther };

constexpr auto kByteKind = [] {
  std::array<Byte, 256> table{};
  table.fill(Byte::kOther);
  for (unsigned char c = '0'; c <= '7'; ++c) table[c] = Byte::kOctal;
  table['8'] = Byte::kNotOctal;
  table['9'] = Byte::kNotOctal;
  table['.'] = Byte::kDot;
  table[' '] = Byte::kBlank;
  table['\t'] = Byte::kBlank;
  table['\n'] = Byte::kLineFeed;
  table['\r'] = Byte::kReturn;
  return table;
}();

// Stops the reading with an error at offset `at` of the listing (the
// offset just past its end for one found there), on the state's line.
void fail(UnlistState& state, std::uint64_t at, const std::string& reason) {
  state.error.emplace(static_cast<std::size_t>(state.line),
                      static_cast<std::size_t>(at - state.line_start + 1), reason);
}

// Of 1 to 5 digits.
std::string short_word(unsigned digits) {
  return "a word of " + std::string(1, static_cast<char>('0' + digits)) +
         (digits == 1 ? " digit" : " digits") + "; a word has 6";
}

std::string stray_byte(unsigned char byte) {
  std::array<char, 16> text{};
  if (byte > ' ' && byte < 0x7F) {
    (void)std::snprintf(text.data(), text.size(), "0x%02X ('%c')", byte, byte);
  } else {
    (void)std::snprintf(text.data(), text.size(), "0x%02X", byte);
  }
  return "byte " + std::string(text.data()) + " has no place in a listing";
}

// A CR is the byte before the one that shows it alone, on the same line.
void fail_at_return(UnlistState& state, std::uint64_t after) {
  fail(state, after - 1, "a carriage return without a line feed");
}

void put_word(std::uint32_t word, unsigned char*& out) {
  out[0] = static_cast<unsigned char>(kWordFrame | ((word >> 12) & 0x3F));
  out[1] = static_cast<unsigned char>(kWordFrame | ((word >> 6) & 0x3F));
  out[2] = static_cast<unsigned char>(kWordFrame | (word & 0x3F));
  out += 3;
}

// Reads one byte, at offset `at` of the listing. False, with the error in
// state, when it cannot be read.
inline bool step(UnlistState& state, unsigned char byte, std::uint64_t at, unsigned char*& out) {
  const Byte kind = kByteKind[byte];
  if (state.return_pending) {
    if (kind != Byte::kLineFeed) {
      fail_at_return(state, at);
      return false;
    }
    state.return_pending = false;
  }
  switch (kind) {
    case Byte::kOctal:
      if (state.digits == kWordDigits) {
        fail(state, at, "a word of more than 6 digits");
        return false;
      }
      state.word = state.word * 8 + static_cast<unsigned>(byte - '0');
      ++state.digits;
      return true;
    case Byte::kNotOctal:
      fail(state, at, std::string(1, static_cast<char>(byte)) + " is not an octal digit");
      return false;
    default: break;
  }
  // Any other byte ends the word before it: a whole word is written even
  // when the byte is a stray, which is named rather than a word cut short.
  if (state.digits != 0) {
    if (state.digits < kWordDigits) {
      fail(state, at, kind == Byte::kOther ? stray_byte(byte) : short_word(state.digits));
      return false;
    }
    put_word(state.word, out);
    ++state.words;
    state.word = 0;
    state.digits = 0;
  }
  switch (kind) {
    case Byte::kOther: fail(state, at, stray_byte(byte)); return false;
    case Byte::kDot:
      *out++ = kBlankFrame;
      ++state.dots;
      break;
    case Byte::kLineFeed:
      ++state.line;
      state.line_start = at + 1;
      break;
    case Byte::kReturn: state.return_pending = true; break;
    default: break;
  }
  return true;
}

// Reads the bytes one at a time until the end or an error.
unsigned char* step_through(UnlistState& state, std::span<const unsigned char> listing,
                            unsigned char* out) {
  for (std::size_t i = 0; i < listing.size(); ++i) {
    if (!step(state, listing[i], state.offset + i, out)) {
      state.offset += i + 1;
      return out;
    }
  }
  state.offset += listing.size();
  return out;
}

// The fast path reads eight bytes as one value, the first byte lowest, as
// a word of the listing is laid out.
inline std::uint64_t load_bytes(const unsigned char* p) { return listing_format::load_word(p); }

// A word's bytes with the values of its digits masked off: what is left of
// any word is the blank word's.
constexpr std::uint64_t kWordAndSpacesMask = ~listing_format::kDigitValues;
static_assert(kWordAndSpacesMask == 0xFFFFF8F8F8F8F8F8);
// Six octal digits: 0x30 to 0x37 in the low six bytes.
constexpr std::uint64_t kDigitsMask = kWordAndSpacesMask & listing_format::kDigitBytes;
constexpr std::uint64_t kDigitsBits = listing_format::kWordBlank & listing_format::kDigitBytes;
static_assert(kDigitsMask == 0x0000F8F8F8F8F8F8 && kDigitsBits == 0x0000303030303030);
constexpr std::uint64_t kEightDots = 0x2E2E2E2E2E2E2E2E;

// The separators the fast path takes after a word, and which of them end a
// line.
constexpr unsigned kSeparator = 1;
constexpr unsigned kEndsLine = 2;
constexpr auto kSeparatorKind = [] {
  std::array<std::uint8_t, 256> table{};
  table[' '] = kSeparator;
  table['\t'] = kSeparator;
  table['\n'] = kSeparator | kEndsLine;
  return table;
}();

// The three frames of six digits in the low bytes of value.
inline void store_frames(std::uint64_t value, unsigned char* out) {
  const std::uint64_t frames = listing_format::frames_in_odd_bytes(value);
  out[0] = static_cast<unsigned char>(frames >> 8);
  out[1] = static_cast<unsigned char>(frames >> 24);
  out[2] = static_cast<unsigned char>(frames >> 40);
}

// A word and two spaces, "dddddd  ", and a word that ends its line with a
// blank line after it, "dddddd\n\n", as the listing writes them, with the
// digits' values masked off.
constexpr std::uint64_t kWordAndSpaces = listing_format::kWordBlank;
constexpr std::uint64_t kWordAndLineEnd = listing_format::kWordLineEnd;
static_assert((kWordAndSpaces & kWordAndSpacesMask) == kWordAndSpaces &&
                  (kWordAndLineEnd & kWordAndSpacesMask) == kWordAndLineEnd,
              "the mask keeps all of a blank word and its separators");

// How far take_items went: the bytes, the frames, the dots among them, and
// the line feeds passed over, with the last of them (null for none).
struct Taken {
  const unsigned char* in;
  unsigned char* out;
  std::uint64_t dots;
  std::uint64_t feeds;
  const unsigned char* last_feed;
};

// Words each with one or two separators after it, and blocks of eight dots,
// from in on while they last and eight bytes are left. Only locals here,
// so that none has to go through memory from one item to the next.
inline Taken take_items(const unsigned char* in, const unsigned char* end, unsigned char* out) {
  std::uint64_t dots = 0;
  std::uint64_t feeds = 0;
  const unsigned char* last_feed = nullptr;
  while (end - in >= 8) {
    // Two words each with two spaces, most of a listing, with one test, in
    // a loop of their own.
    while (end - in >= 16) {
      const std::uint64_t first = load_bytes(in);
      const std::uint64_t second = load_bytes(in + 8);
      if ((((first ^ kWordAndSpaces) | (second ^ kWordAndSpaces)) & kWordAndSpacesMask) != 0) {
        break;
      }
      store_frames(first, out);
      store_frames(second, out + 3);
      out += 6;
      in += 16;
    }
    if (end - in < 8) break;
    const std::uint64_t value = load_bytes(in);
    // A word that ends a line with a blank line after it, the most common
    // line end.
    if (((value ^ kWordAndLineEnd) & kWordAndSpacesMask) == 0) {
      store_frames(value, out);
      out += 3;
      feeds += std::uint64_t{2} * kEndsLine;
      last_feed = in + 7;
      in += 8;
      continue;
    }
    if ((value & kDigitsMask) == kDigitsBits) {
      // How far to go on is a branch rather than a sum, so that the next
      // load need not wait for this one's separators.
      const unsigned first = kSeparatorKind[(value >> 48) & 0xFF];
      const unsigned second = kSeparatorKind[value >> 56];
      const unsigned char* const word = in;
      if ((first & second) != 0) {
        in += 8;
      } else if (first != 0) {
        in += 7;  // second is 0, and so counts no line feed below
      } else {
        break;
      }
      store_frames(value, out);
      out += 3;
      feeds += (first & kEndsLine) + (second & kEndsLine);
      if ((first & kEndsLine) != 0) last_feed = word + 6;
      if ((second & kEndsLine) != 0) last_feed = word + 7;
    } else if (value == kEightDots) {
      std::memset(out, kBlankFrame, 8);
      out += 8;
      dots += 8;
      in += 8;
    } else {
      break;
    }
  }
  return {in, out, dots, feeds / kEndsLine, last_feed};
}

}  // namespace

unsigned char* unlist_plain(UnlistState& state, std::span<const unsigned char> listing,
                            unsigned char* out) {
  if (state.error) return out;
  return step_through(state, listing, out);
}

unsigned char* unlist_fast(UnlistState& state, std::span<const unsigned char> listing,
                           unsigned char* out) {
  if (state.error) return out;
  const unsigned char* const begin = listing.data();
  const unsigned char* const end = begin + listing.size();
  const unsigned char* in = begin;
  while (in != end) {
    if (state.between_items()) {
      const Taken taken = take_items(in, end, out);
      if (taken.feeds != 0) {
        state.line += taken.feeds;
        state.line_start = state.offset + static_cast<std::uint64_t>(taken.last_feed - begin) + 1;
      }
      const auto frames = static_cast<std::uint64_t>(taken.out - out);
      state.words += (frames - taken.dots) / 3;
      state.dots += taken.dots;
      in = taken.in;
      out = taken.out;
      if (in == end) break;
    }
    // A copy for the step to move, so that out itself never has its
    // address taken and stays in a register through the fast path.
    unsigned char* stepped = out;
    const bool read =
        step(state, *in, state.offset + static_cast<std::uint64_t>(in - begin), stepped);
    out = stepped;
    ++in;
    if (!read) {
      state.offset += static_cast<std::uint64_t>(in - begin);
      return out;
    }
  }
  state.offset += listing.size();
  return out;
}

void unlist_end(UnlistState& state, Output& out) {
  // Once the output has failed, the rest of the listing went unread: where
  // it stopped says nothing of how it ends.
  if (state.error || !out.ok()) return;
  if (state.return_pending) {
    fail_at_return(state, state.offset);
  } else if (state.digits == kWordDigits) {
    std::array<unsigned char, 4> frames{};
    unsigned char* end = frames.data();
    put_word(state.word, end);
    for (const unsigned char* frame = frames.data(); frame != end; ++frame) out.put(*frame);
    ++state.words;
    state.word = 0;
    state.digits = 0;
  } else if (state.digits != 0) {
    fail(state, state.offset, short_word(state.digits));
  }
}

}  // namespace tapewise
