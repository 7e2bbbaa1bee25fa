// What each frame of a tape means to tape to text and to the listing, for
// a picture of the tape: a FrameReader reads a tape a piece at a time, as
// tapewise.js's FrameReader and frameMeanings() call it.
//
// Each meaning has an id, which a page tests, and a label, which it shows:
// the ids stay as they are, so that a label may be reworded without
// changing what any page does.
#include <emscripten/emscripten.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "listing/lister.h"
#include "text_tape/decoder.h"

namespace tapewise::web {
namespace {

struct Meaning {
  const char* id;
  const char* label;
};

// What a frame is to tape to text: the kinds of FrameKind, with the shift
// split by the case it shifts to.
enum class TextMeaning : std::uint8_t {
  kCharacter,
  kLineEnd,
  kClosing,
  kShiftUp,
  kShiftDown,
  kBlank,
  kBadParity,
  kBit6,
  kNoCharacter,
};
constexpr std::array<Meaning, 9> kTextMeanings = {{
    {"character", "character"},
    {"line_end", "line end"},
    {"closing", "closing frame"},
    {"shift_up", "shift to upper case"},
    {"shift_down", "shift to lower case"},
    {"blank", "blank, dropped"},
    {"bad_parity", "bad parity, dropped"},
    {"bit6", "bit 6 punched, dropped"},
    {"no_character", "no character, dropped"},
}};

// And to the listing: a dot, one of a word's three frames, or skipped.
enum class ListMeaning : std::uint8_t { kDot, kWordFirst, kWordSecond, kWordThird, kSkipped };
constexpr std::array<Meaning, 5> kListMeanings = {{
    {"dot", "dot"},
    {"word_first", "word, first frame (top six bits)"},
    {"word_second", "word, second frame"},
    {"word_third", "word, third frame"},
    {"skipped", "skipped"},
}};

constexpr TextMeaning text_meaning(const DecodeStep& step) {
  switch (step.kind) {
    case FrameKind::kCharacter: return TextMeaning::kCharacter;
    case FrameKind::kLineEnd: return TextMeaning::kLineEnd;
    case FrameKind::kClosing: return TextMeaning::kClosing;
    case FrameKind::kShift:
      return step.next == Case::kUpper ? TextMeaning::kShiftUp : TextMeaning::kShiftDown;
    case FrameKind::kBlank: return TextMeaning::kBlank;
    case FrameKind::kBadParity: return TextMeaning::kBadParity;
    case FrameKind::kBit6: return TextMeaning::kBit6;
    case FrameKind::kNoCharacter: return TextMeaning::kNoCharacter;
  }
  return TextMeaning::kNoCharacter;
}

// A meaning by its number, or null past the last, for a caller that asks
// until it gets none.
const Meaning* meaning_at(std::span<const Meaning> meanings, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < meanings.size()
             ? &meanings[static_cast<std::size_t>(i)]
             : nullptr;
}

}  // namespace

// Reads each frame with the case and the word carried on, as the decoder
// and the listing carry them: the step the decoder's plain loop takes, and
// the listing's rule for a frame.
struct FrameReader {
  Case state = Case::kLower;
  std::uint64_t binary_frames = 0;  // frames of words so far

  // For frame i of the piece: its meaning to tape to text, the character it
  // gives (0 for none), its meaning to the listing, the number of its word
  // counted from 0 (for a word's frames), and the six bits it gives the
  // word (two octal digits of it).
  void read(std::span<const unsigned char> tape, unsigned char* text, unsigned char* character,
            unsigned char* listing, std::uint32_t* word, unsigned char* bits) {
    for (std::size_t i = 0; i < tape.size(); ++i) {
      const unsigned char frame = tape[i];
      const DecodeStep step = decode_step(state, frame);
      state = step.next;
      text[i] = static_cast<unsigned char>(text_meaning(step));
      character[i] = step.character;
      bits[i] = static_cast<unsigned char>(word_bits(frame));
      word[i] = static_cast<std::uint32_t>(binary_frames / 3);
      switch (list_frame(frame)) {
        case ListFrame::kDot: listing[i] = static_cast<unsigned char>(ListMeaning::kDot); break;
        case ListFrame::kSkipped:
          listing[i] = static_cast<unsigned char>(ListMeaning::kSkipped);
          break;
        case ListFrame::kBinary:
          listing[i] = static_cast<unsigned char>(static_cast<unsigned>(ListMeaning::kWordFirst) +
                                                  binary_frames % 3);
          ++binary_frames;
          break;
      }
    }
  }

  // Carries the case and the word on past the piece, meaning nothing: how
  // a page gets to the middle of a long tape.
  void skip(std::span<const unsigned char> tape) {
    for (const unsigned char frame : tape) {
      state = decode_step(state, frame).next;
      binary_frames += list_frame(frame) == ListFrame::kBinary ? 1 : 0;
    }
  }
};

}  // namespace tapewise::web

using tapewise::web::FrameReader;

extern "C" {

EMSCRIPTEN_KEEPALIVE FrameReader* tw_frame_reader_new() { return new FrameReader(); }
EMSCRIPTEN_KEEPALIVE void tw_frame_reader_read(FrameReader* reader, const unsigned char* tape,
                                               std::size_t size, unsigned char* text,
                                               unsigned char* character, unsigned char* listing,
                                               std::uint32_t* word, unsigned char* bits) {
  reader->read({tape, size}, text, character, listing, word, bits);
}
EMSCRIPTEN_KEEPALIVE void tw_frame_reader_skip(FrameReader* reader, const unsigned char* tape,
                                               std::size_t size) {
  reader->skip({tape, size});
}
// A reader carrying on from where another has got to: a page keeps these
// every so far along a long tape, to read any part of it from the nearest.
EMSCRIPTEN_KEEPALIVE FrameReader* tw_frame_reader_copy(const FrameReader* reader) {
  return new FrameReader(*reader);
}
EMSCRIPTEN_KEEPALIVE void tw_frame_reader_free(FrameReader* reader) { delete reader; }

// The meanings by the numbers read() gives: their ids and labels, null
// past the last.
EMSCRIPTEN_KEEPALIVE const char* tw_text_meaning_id(int i) {
  const auto* meaning = tapewise::web::meaning_at(tapewise::web::kTextMeanings, i);
  return meaning != nullptr ? meaning->id : nullptr;
}
EMSCRIPTEN_KEEPALIVE const char* tw_text_meaning_label(int i) {
  const auto* meaning = tapewise::web::meaning_at(tapewise::web::kTextMeanings, i);
  return meaning != nullptr ? meaning->label : nullptr;
}
EMSCRIPTEN_KEEPALIVE const char* tw_list_meaning_id(int i) {
  const auto* meaning = tapewise::web::meaning_at(tapewise::web::kListMeanings, i);
  return meaning != nullptr ? meaning->id : nullptr;
}
EMSCRIPTEN_KEEPALIVE const char* tw_list_meaning_label(int i) {
  const auto* meaning = tapewise::web::meaning_at(tapewise::web::kListMeanings, i);
  return meaning != nullptr ? meaning->label : nullptr;
}

}  // extern "C"
