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
// A text tape has ends the decoder reads as it reads the rest: blank
// leader before the text, blank trailer after its closing frame, and
// sometimes a title punched into the leader as a picture, letters drawn in
// holes, to be read by eye. The reader names them: blank frames before the
// text are leader, frames after the first closing frame are trailer (blank)
// or after the closing frame (the rest, which still give their
// characters). A title cannot be told from damaged text until the blank
// run after it, so the reader is told where it is: text_title() finds it
// in a tape's first frames, and TextTapeReader reads a whole text tape,
// title, ends, damage and all, a piece at a time.
//
// A reader is a small value, copied as it is: a caller may keep one every
// so far along a long tape and read any part of it from the nearest.
//
// This header needs C++17 or later.
#ifndef TAPEWISE_FRAME_READER_H
#define TAPEWISE_FRAME_READER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "tapewise/tapewise.h"

namespace tapewise {

// What a frame is to tape to text: the reasons DecoderCounts counts, with
// the shift told by the case it shifts to. The numbers are the meanings'
// ids' places (text_meaning_id), which stay as they are.
enum class TextMeaning : std::uint8_t {
  kCharacter,     // a character of its code, other than the two below
  kLineEnd,       // 0xBF, a line feed
  kClosing,       // 0x0B, an "@"
  kShiftUp,       // 0xBC
  kShiftDown,     // 0xBA
  kBlank,         // 0x00, dropped
  kBadParity,     // an even number of holes, dropped
  kBit6,          // an odd number of holes, bit 6 among them, dropped
  kNoCharacter,   // a good frame whose code has no character in its case, dropped
  kLeader,        // 0x00 before the text
  kLeaderTitle,   // a frame of a title punched in the leader, read as nothing
  kTrailer,       // 0x00 after the closing frame
  kAfterClosing,  // any other frame after the closing frame, read as ever
};
inline constexpr int kTextMeanings = 13;

// A title in the leader: frames first to end - 1, from its first hole to
// its last. Empty (end == first, both 0) when the leader has none.
//
// The rule: a title lies within the tape's first kTitleReach frames. Past
// the leader's blank frames, the frames up to the next run of at least
// kTitleGapFrames blank frames are a picture when more than half of those
// that are not blank are frames the decoder drops (bad parity, bit 6, or a
// code with no character), and one at least has bits 7 and 6 both: text
// has next to none of the first, a program's words none of the second
// (its read-in part, before blank tape, is no title), and a drawing of
// letters in holes has both. The title is the pictures one
// after another, each with its blank run after it, and the text begins at
// the first frame after the last one's blank run, which must be within the
// reach: a picture with nothing after it is not a title but the tape.
struct TextTitle {
  std::uint64_t first = 0;
  std::uint64_t end = 0;
  bool empty() const noexcept { return end == first; }
};
inline constexpr std::uint64_t kTitleReach = 4096;
inline constexpr std::uint64_t kTitleGapFrames = 16;

// The title of the tape whose first size frames these are: all of it, or
// at least its first kTitleReach frames (no more are looked at).
TAPEWISE_API TextTitle text_title(const unsigned char* tape, std::size_t size) noexcept;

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
  // A reader of a tape whose leader has no title, or has this one (see
  // text_title()), from the tape's first frame.
  FrameReader() = default;
  explicit FrameReader(TextTitle title) noexcept { place_.title = title; }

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
  // Where the reader has got to on the tape. The functions that read on
  // take it as a whole, so that none of them needs to be a member.
  struct Place {
    // Before the text, in it, or past its closing frame.
    enum class Stretch : std::uint8_t { kLeader, kText, kAfterClosing };
    TextTitle title;
    Stretch stretch = Stretch::kLeader;
    bool upper = false;
    std::uint64_t frames = 0;       // frames so far
    std::uint64_t word_frames = 0;  // frames of words so far
  };
  Place place_;
};

// A text tape read as its ends and its text: what tapewise-report says of
// one. Every frame is in one of four stretches, so
//
//   input_frames = leader_frames + text_frames + trailer_frames
//                  + after_closing_frames
//
// and the text's frames are read as the decoder reads them, each giving a
// character, or a shift, or dropped, so
//
//   text_frames = characters + shift_frames + blank_frames
//                 + bad_parity_frames + bit6_frames + no_character_frames
//
// The text runs from its first frame to its closing frame, the first 0x0B
// in it (closing_frames is 1), or to the end of a tape cut short
// (closing_frames is 0). A title's frames are leader, not text: they are
// neither damage nor read as characters.
struct TextTapeCounts {
  std::uint64_t input_frames = 0;
  std::uint64_t leader_frames = 0;         // before the text: blank, and any title
  std::uint64_t title_frames = 0;          // a title's, among the leader's
  std::uint64_t text_frames = 0;           // the text's, its closing frame among them
  std::uint64_t trailer_frames = 0;        // blank frames after the closing frame
  std::uint64_t after_closing_frames = 0;  // other frames after it
  std::uint64_t characters = 0;            // of the text, as DecoderCounts counts
  std::uint64_t shift_frames = 0;
  std::uint64_t carriage_return_frames = 0;
  std::uint64_t closing_frames = 0;
  std::uint64_t blank_frames = 0;
  std::uint64_t bad_parity_frames = 0;
  std::uint64_t bit6_frames = 0;
  std::uint64_t no_character_frames = 0;
};

// Reads a text tape a piece at a time, cut anywhere, in constant memory:
// the title from the first kTitleReach frames (held until they are all
// in, or the tape ends), then each frame's meaning, counted. It keeps the
// places of the first kFramesKept frames of each meaning that something
// is wrong with: bad parity, bit 6, no character, after the closing frame.
//
//   tapewise::TextTapeReader reader;
//   for (const std::string& piece : pieces) reader.write(piece);
//   reader.close();
//   if (!reader.intact()) ...  // reader.counts(), reader.first_frames(...)
class TAPEWISE_API TextTapeReader {
 public:
  static constexpr std::size_t kFramesKept = 10;

  TextTapeReader();
  TextTapeReader(TextTapeReader&& other) noexcept;
  TextTapeReader& operator=(TextTapeReader&& other) noexcept;
  TextTapeReader(const TextTapeReader&) = delete;
  TextTapeReader& operator=(const TextTapeReader&) = delete;
  ~TextTapeReader();

  void write(const unsigned char* frames, std::size_t size);
  void write(std::string_view piece) {
    write(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
  }
  // The end of the tape; a write() after it adds nothing.
  void close();

  // What has been read so far; the frames held for the title are counted
  // once it is known.
  TextTapeCounts counts() const;
  // The leader's title, known once kTitleReach frames are in or the tape is
  // closed; empty before.
  TextTitle title() const;
  // The first frame of the text, and of its closing frame, when there is
  // one (after close(), and where counts() has got to).
  std::uint64_t text_first_frame() const;
  bool has_closing_frame() const;
  std::uint64_t closing_frame() const;
  // The first kFramesKept frames of the meaning (kBadParity, kBit6,
  // kNoCharacter or kAfterClosing), in order; nothing for any other.
  std::vector<std::uint64_t> first_frames(TextMeaning meaning) const;
  // The text has its closing frame, drops none of its frames for bad
  // parity, bit 6 or no character, and nothing but blank tape follows it.
  bool intact() const;

 private:
  class State;
  std::unique_ptr<State> state_;
};

}  // namespace tapewise

#endif  // TAPEWISE_FRAME_READER_H
