#include "unlisting/unlister.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace tapewise {

namespace {

constexpr unsigned kWordDigits = 6;
constexpr unsigned char kBlankFrame = 0x00;
constexpr unsigned char kWordFrame = 0x80;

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

// Stops the reading at the byte at offset `at` of the listing, or at the
// end when it is the offset just past it; the state's line is the line it
// is on. bytes_read, from the offset, counts up to the byte that showed
// the error.
void fail(UnlistState& state, std::uint64_t at, const std::string& reason) {
  state.error.emplace(static_cast<std::size_t>(state.line),
                      static_cast<std::size_t>(at - state.line_start + 1), reason);
}

std::string short_word(unsigned digits) {
  return "a word of " + std::to_string(digits) + (digits == 1 ? " digit" : " digits") +
         "; a word has 6";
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
    case Byte::kOther: fail(state, at, stray_byte(byte)); return false;
    default: break;
  }
  // Any other byte ends the word before it.
  if (state.digits != 0) {
    if (state.digits < kWordDigits) {
      fail(state, at, short_word(state.digits));
      return false;
    }
    put_word(state.word, out);
    ++state.words;
    state.word = 0;
    state.digits = 0;
  }
  switch (kind) {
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

// The fast path reads eight bytes as one value, the first byte lowest.
inline std::uint64_t load_bytes(const unsigned char* p) {
  std::uint64_t value = 0;
  std::memcpy(&value, p, sizeof value);
  if constexpr (std::endian::native == std::endian::big) {
    value = (value & 0x00FF00FF00FF00FF) << 8 | ((value >> 8) & 0x00FF00FF00FF00FF);
    value = (value & 0x0000FFFF0000FFFF) << 16 | ((value >> 16) & 0x0000FFFF0000FFFF);
    value = value << 32 | value >> 32;
  }
  return value;
}

// Six octal digits: 0x30 to 0x37 in the low six bytes.
constexpr std::uint64_t kDigitsMask = 0x0000F8F8F8F8F8F8;
constexpr std::uint64_t kDigitsBits = 0x0000303030303030;
constexpr std::uint64_t kEightDots = 0x2E2E2E2E2E2E2E2E;

// The separators the fast path takes after a word, and which of them end
// a line.
constexpr unsigned kSeparator = 1;
constexpr unsigned kEndsLine = 2;
constexpr auto kSeparatorKind = [] {
  std::array<std::uint8_t, 256> table{};
  table[' '] = kSeparator;
  table['\t'] = kSeparator;
  table['\n'] = kSeparator | kEndsLine;
  return table;
}();

// The three frames of six digits in the low bytes of value: frame k is
// digit 2k times 8 plus digit 2k + 1, with bit 7 punched. Four bytes are
// stored, the last of them past the frames.
inline void store_frames(std::uint64_t value, unsigned char* out) {
  const std::uint64_t digits = value & 0x0000070707070707;
  const std::uint64_t pairs = ((digits & 0x000000FF00FF00FF) << 3) |
                              ((digits >> 8) & 0x000000FF00FF00FF) | 0x0000008000800080;
  const std::uint32_t frames = static_cast<std::uint32_t>((pairs & 0xFF) | ((pairs >> 8) & 0xFF00) |
                                                          ((pairs >> 16) & 0xFF0000));
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &frames, sizeof frames);
  } else {
    out[0] = static_cast<unsigned char>(frames);
    out[1] = static_cast<unsigned char>(frames >> 8);
    out[2] = static_cast<unsigned char>(frames >> 16);
  }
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
  const std::size_t size = listing.size();
  const unsigned char* const bytes = listing.data();
  // Kept here rather than in state, which the frames' stores through an
  // unsigned char* could otherwise change as far as the compiler knows.
  std::uint64_t line = state.line;
  std::uint64_t line_start = state.line_start;
  std::uint64_t words = 0;
  std::uint64_t dots = 0;
  std::size_t i = 0;
  while (i < size) {
    if (state.between_items()) {
      while (size - i >= 8) {
        const std::uint64_t value = load_bytes(bytes + i);
        if ((value & kDigitsMask) == kDigitsBits) {
          // A word, and the one or two separators after it.
          const unsigned first = kSeparatorKind[(value >> 48) & 0xFF];
          if (first == 0) break;
          const unsigned second = kSeparatorKind[value >> 56];
          store_frames(value, out);
          out += 3;
          ++words;
          if (((first | second) & kEndsLine) != 0) {
            const std::uint64_t at = state.offset + i;
            if ((first & kEndsLine) != 0) {
              ++line;
              line_start = at + 7;
            }
            if ((second & kEndsLine) != 0) {
              ++line;
              line_start = at + 8;
            }
          }
          i += 7 + (second & kSeparator);
        } else if (value == kEightDots) {
          std::memset(out, kBlankFrame, 8);
          out += 8;
          dots += 8;
          i += 8;
        } else {
          break;
        }
      }
    }
    state.line = line;
    state.line_start = line_start;
    state.words += words;
    state.dots += dots;
    words = 0;
    dots = 0;
    if (i == size) break;
    if (!step(state, bytes[i], state.offset + i, out)) {
      state.offset += i + 1;
      return out;
    }
    ++i;
    line = state.line;
    line_start = state.line_start;
  }
  state.offset += size;
  return out;
}

void unlist_end(UnlistState& state, Output& out) {
  if (state.error) return;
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
