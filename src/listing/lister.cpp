#include "lister.h"

#include <array>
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
  std::array<std::array<char, 2>, 64> table{};
  for (unsigned bits = 0; bits < 64; ++bits) {
    table[bits] = {static_cast<char>('0' + (bits >> 3)), static_cast<char>('0' + (bits & 7))};
  }
  return table;
}();

constexpr std::uint32_t kWordFrames = 3;
constexpr std::size_t kWordDigits = 6;
constexpr std::uint32_t kDataMask = 0x3F;
constexpr std::int64_t kDotsPerWord = 8;

}  // namespace

Lister::Lister(Sink& sink, int perline, int gap)
    : out_(sink), word_limit_(perline), dot_limit_(kDotsPerWord * perline), gap_(gap) {}

// One line feed, then gap more; a negative gap counts as 0.
void Lister::newlin(int gap) { out_.fill('\n', gap < 0 ? 1 : static_cast<std::uint64_t>(gap) + 1); }

void Lister::end_line() {
  newlin(gap_);
  line_ = Line::kEmpty;
  column_ = 0;
}

// tapewise [perline [gap]] < tape > listing
bool Lister::write(std::span<const unsigned char> tape) {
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
        // Six data bits are exactly two octal digits, so each frame adds
        // two digits to the word as it will be shown.
        word_[2 * frames_] = kOctalPair[frame & kDataMask][0];
        word_[2 * frames_ + 1] = kOctalPair[frame & kDataMask][1];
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

bool Lister::close() { return out_.flush(); }

}  // namespace tapewise
