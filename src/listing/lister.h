// The listing of a binary tape.
//
// Three frames with bit 7 punched and bit 6 not make one 18-bit word, the
// first frame giving the top six bits; the word is shown as six octal
// digits. Every frame without bit 7 (blank tape among them) is shown as a
// dot, and frames with bits 7 and 6 both punched are skipped. Words and dots
// never share a line. A line ends once it holds more than perline words or
// more than 8 * perline dots, and every line end is followed by gap blank
// lines. With "tapewise 2 0", four words, two blank frames and one more
// word list as
//
//   "010203  000000  777777\n"
//   "000000  \n"
//   "..\n"
//   "010203  "
//
// and nothing is added at the end of the tape: the separator after the last
// word stays, and a word still short of its third frame is not shown.
#ifndef TAPEWISE_LISTING_LISTER_H
#define TAPEWISE_LISTING_LISTER_H

#include <array>
#include <cstdint>
#include <span>

#include "../output.h"

namespace tapewise {

inline constexpr int kPerlineDefault = 8;
inline constexpr int kGapDefault = 1;

class Lister {
 public:
  explicit Lister(Sink& sink, int perline = kPerlineDefault, int gap = kGapDefault);

  // Lists a piece of the tape; everything it makes reaches the Sink before
  // write returns. False once the Sink has failed.
  bool write(std::span<const unsigned char> tape);
  // The same, one frame and one put at a time: the plain loop, which takes
  // any gap. write runs it when the line ends are too long for its own.
  bool write_plain(std::span<const unsigned char> tape);
  // The end of the tape adds nothing; close only reports the Sink's state.
  bool close();

 private:
  enum class Line : std::uint8_t { kEmpty, kDots, kWords };

  void newlin(int gap);
  void end_line();
  struct Listing;
  unsigned char* list(std::span<const unsigned char> tape, unsigned char* out);

  Output out_;
  // Limits in 64 bits: 8 * perline must not overflow, and a column count
  // that passes a limit near the top of the int range must not either.
  std::int64_t word_limit_;
  std::int64_t dot_limit_;
  int gap_;
  std::uint64_t line_end_;  // line feeds at each line end: gap + 1, at least 1
  Line line_ = Line::kEmpty;
  std::int64_t column_ = 0;  // dots or words on the current line
  // The word being read, as its six octal digits and the separator that
  // follows it on a line. Its frames need not be adjacent: dots may end the
  // line between them, and the word goes on after.
  std::array<char, 8> word_ = {'0', '0', '0', '0', '0', '0', ' ', ' '};
  std::size_t frames_ = 0;  // frames of word_ read so far, 0 to 2
};

}  // namespace tapewise

#endif  // TAPEWISE_LISTING_LISTER_H
