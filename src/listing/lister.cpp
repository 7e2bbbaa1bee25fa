#include "lister.h"

#include <array>
#include <bit>
#include <cstring>
#include <string_view>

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
constexpr std::int64_t kDotsPerWord = 8;

// The fast loop writes a line end as one store of this many line feeds, of
// which it keeps gap + 1; longer line ends go through the plain loop.
constexpr std::size_t kLineEndStore = 32;
// The most one frame can add: a line end before it, a word, and another
// line end after it.
constexpr std::size_t kMostPerFrame = 2 * kLineEndStore + kWordWidth;
static_assert(kLineEndStore <= Output::kOverhang);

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
static_assert(std::endian::native == std::endian::little, "words are laid out little-endian");
constexpr std::uint64_t kSeparator = std::uint64_t{' '} << 48 | std::uint64_t{' '} << 56;

bool is_word(const unsigned char* p) {
  return ((p[0] & p[1] & p[2]) & 0x80) != 0 && ((p[0] | p[1] | p[2]) & 0x40) == 0;
}

}  // namespace

Lister::Lister(Sink& sink, int perline, int gap)
    : out_(sink),
      word_limit_(perline),
      dot_limit_(kDotsPerWord * perline),
      gap_(gap),
      line_end_(gap < 0 ? 1 : static_cast<std::uint64_t>(gap) + 1) {}

// One line feed, then gap more; a negative gap counts as 0.
void Lister::newlin(int gap) { out_.fill('\n', gap < 0 ? 1 : static_cast<std::uint64_t>(gap) + 1); }

void Lister::end_line() {
  newlin(gap_);
  line_ = Line::kEmpty;
  column_ = 0;
}

bool Lister::write_plain(std::span<const unsigned char> tape) {
  for (const unsigned char frame : tape) {
    if (!out_.ok()) break;
    switch (kFrameClass[frame]) {
      case Frame::kDot:
        if (line_ == Line::kWords) end_line();
        line_ = Line::kDots;
        out_.put('.');
        if (++column_ > dot_limit_) end_line();
        break;
      case Frame::kBinary:
        if (line_ == Line::kDots) end_line();
        line_ = Line::kWords;
        // Each frame adds two digits to the word as it will be shown.
        std::memcpy(&word_[2 * frames_], kOctalPair[frame].data(), 2);
        if (++frames_ < kWordFrames) break;
        frames_ = 0;
        if (++column_ > word_limit_) {
          out_.put(std::string_view(word_.data(), kWordDigits));
          end_line();
        } else {
          out_.put(std::string_view(word_.data(), word_.size()));
        }
        break;
      case Frame::kSkipped: break;
    }
  }
  return out_.flush();
}

// tapewise [perline [gap]] < tape > listing
bool Lister::write(std::span<const unsigned char> tape) {
  if (line_end_ > kLineEndStore) return write_plain(tape);
  out_.transform(kMostPerFrame, tape,
                 [this](auto piece, unsigned char* out) { return list(piece, out); });
  return out_.flush();
}

// The plain loop's steps, with the state held in locals and the output
// stored straight into the buffer (the compiler cannot tell that a store
// through a byte pointer leaves the members alone), and two shortcuts:
// three frames that make a whole word at once, and eight dots at once while
// the line has room for them.
unsigned char* Lister::list(std::span<const unsigned char> tape, unsigned char* out) {
  const std::int64_t word_limit = word_limit_;
  const std::int64_t dot_limit = dot_limit_;
  const std::uint64_t line_end = line_end_;
  Line line = line_;
  std::int64_t column = column_;
  std::uint32_t frames = frames_;
  std::uint64_t word = 0;
  std::memcpy(&word, word_.data(), sizeof word);
  auto end_line = [&] {
    std::memset(out, '\n', kLineEndStore);
    out += line_end;
    line = Line::kEmpty;
    column = 0;
  };

  const unsigned char* p = tape.data();
  const unsigned char* const end = p + tape.size();
  while (p < end) {
    switch (kFrameClass[*p]) {
      case Frame::kDot:
        if (line == Line::kWords) end_line();
        line = Line::kDots;
        for (std::uint64_t eight = 0; end - p >= 8 && column + 8 <= dot_limit; p += 8) {
          std::memcpy(&eight, p, 8);
          if ((eight & 0x8080808080808080) != 0) break;
          std::memset(out, '.', 8);
          out += 8;
          column += 8;
        }
        if (p == end || kFrameClass[*p] != Frame::kDot) break;
        *out++ = '.';
        ++p;
        if (++column > dot_limit) end_line();
        break;
      case Frame::kBinary:
        if (line == Line::kDots) end_line();
        line = Line::kWords;
        if (frames == 0 && end - p >= 3 && is_word(p)) {
          word = kDigitPair[p[0]] | kDigitPair[p[1]] << 16 | kDigitPair[p[2]] << 32 | kSeparator;
          p += kWordFrames;
        } else {
          const unsigned shift = 16 * frames;
          word = (word & ~(std::uint64_t{0xFFFF} << shift)) | kDigitPair[*p++] << shift;
          if (++frames < kWordFrames) break;
          frames = 0;
        }
        std::memcpy(out, &word, kWordWidth);
        if (++column > word_limit) {
          out += kWordDigits;
          end_line();
        } else {
          out += kWordWidth;
        }
        break;
      case Frame::kSkipped: ++p; break;
    }
  }

  line_ = line;
  column_ = column;
  frames_ = frames;
  std::memcpy(word_.data(), &word, sizeof word);
  return out;
}

bool Lister::close() { return out_.flush(); }

}  // namespace tapewise
