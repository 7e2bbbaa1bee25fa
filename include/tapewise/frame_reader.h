// tapewise: what each frame of a tape means to tape to text and to the
// listing, for a picture of the tape or a report on it.
//
// A FrameReader reads a tape a piece at a time, the case (for tape to text)
// and the word (for the listing) carried on from piece to piece, as the
// Decoder and the Lister carry them: the pieces may be cut anywhere. For
// BC 38 BA B9 0B 80 it gives
//
//   frame  text meaning  character  listing meaning  word  bits
//   BC     shift_up      0          word_first       0     074
//   38     character     'H'        dot              0     070
//   BA     shift_down    0          word_second      0     072
//   B9     character     'i'        word_third       0     071
//   0B     closing       '@'        dot              1     013
//   80     character     ' '        word_first       1     000
//
// (a frame's word is the number of whole words before it, so a dot after
// a word has the next word's number).
//
// A reader is a small value, copied as it is: a caller may keep one every
// so far along a long tape and read any part of it from the nearest.
//
// This header needs C++17 or later.
#ifndef TAPEWISE_FRAME_READER_H
#define TAPEWISE_FRAME_READER_H

#include <cstddef>
#include <cstdint>

#include "tapewise/tapewise.h"

namespace tapewise {

// What a frame is to tape to text: the reasons DecoderCounts counts, with
// the shift told by the case it shifts to. The numbers are the meanings'
// ids' places (text_meaning_id), which stay as they are.
enum class TextMeaning : std::uint8_t {
  kCharacter,    // a character of its code, other than the two below
  kLineEnd,      // 0xBF, a line feed
  kClosing,      // 0x0B, an "@"
  kShiftUp,      // 0xBC
  kShiftDown,    // 0xBA
  kBlank,        // 0x00, dropped
  kBadParity,    // an even number of holes, dropped
  kBit6,         // an odd number of holes, bit 6 among them, dropped
  kNoCharacter,  // a good frame whose code has no character in its case, dropped
};
inline constexpr int kTextMeanings = 9;

// What a frame is to the listing: a dot (no bit 7), one of a word's three
// frames (bit 7 alone), or skipped (bits 7 and 6).
enum class ListMeaning : std::uint8_t { kDot, kWordFirst, kWordSecond, kWordThird, kSkipped };
inline constexpr int kListMeanings = 5;

// Each meaning's id ("bad_parity", "word_first"), which a caller may test,
// and its label ("bad parity, dropped"), which it may show and which may be
// reworded; nullptr for a number past the last, for a caller that asks
// until it gets none.
TAPEWISE_API const char* text_meaning_id(int meaning) noexcept;
TAPEWISE_API const char* text_meaning_label(int meaning) noexcept;
TAPEWISE_API const char* list_meaning_id(int meaning) noexcept;
TAPEWISE_API const char* list_meaning_label(int meaning) noexcept;

class TAPEWISE_API FrameReader {
 public:
  // For frame i of the size frames at tape: text[i] its TextMeaning,
  // character[i] the character it gives (0 for none), listing[i] its
  // ListMeaning, word[i] the number of its word counted from 0 (the words
  // before it), bits[i] the six bits it gives a word (frame & 077). Any of
  // the five may be nullptr, and is then left alone.
  void read(const unsigned char* tape, std::size_t size, unsigned char* text,
            unsigned char* character, unsigned char* listing, std::uint32_t* word,
            unsigned char* bits);
  // Carries the case and the word on past the frames, giving nothing: how
  // to get to the middle of a long tape, quickly.
  void skip(const unsigned char* tape, std::size_t size);

 private:
  bool upper_ = false;
  std::uint64_t word_frames_ = 0;  // frames of words so far
};

}  // namespace tapewise

#endif  // TAPEWISE_FRAME_READER_H
