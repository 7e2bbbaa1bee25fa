// What each frame of a tape means to tape to text and to the listing, for
// a picture of the tape: the library's FrameReader, as tapewise.js's
// FrameReader and frameMeanings() call it; a text tape's title, and the
// whole text tape read as its ends and its text, as textTitle() and
// readTextTape() call them.
#include "tapewise/frame_reader.h"

#include <emscripten/emscripten.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tapewise/names.h"

using tapewise::FrameReader;
using tapewise::TextMeaning;
using tapewise::TextTapeReader;
using tapewise::TextTitle;

namespace {

// The meanings whose first frames readTextTape() gives, in this order.
constexpr std::array<TextMeaning, 4> kKept = {TextMeaning::kBadParity, TextMeaning::kBit6,
                                              TextMeaning::kNoCharacter,
                                              TextMeaning::kAfterClosing};

}  // namespace

extern "C" {

// frames first to end - 1 of the tape are its title; first == end for none.
EMSCRIPTEN_KEEPALIVE FrameReader* tw_frame_reader_new(double first, double end) {
  return new FrameReader(
      TextTitle{static_cast<std::uint64_t>(first), static_cast<std::uint64_t>(end)});
}
EMSCRIPTEN_KEEPALIVE void tw_frame_reader_read(FrameReader* reader, const unsigned char* tape,
                                               std::size_t size, unsigned char* text,
                                               unsigned char* character, unsigned char* listing,
                                               std::uint32_t* word, unsigned char* bits) {
  reader->read(tape, size, text, character, listing, word, bits);
}
EMSCRIPTEN_KEEPALIVE void tw_frame_reader_skip(FrameReader* reader, const unsigned char* tape,
                                               std::size_t size) {
  reader->skip(tape, size);
}
// A reader carrying on from where another has got to: a page keeps these
// every so far along a long tape, to read any part of it from the nearest.
EMSCRIPTEN_KEEPALIVE FrameReader* tw_frame_reader_copy(const FrameReader* reader) {
  return new FrameReader(*reader);
}
EMSCRIPTEN_KEEPALIVE void tw_frame_reader_free(FrameReader* reader) { delete reader; }

// The title of the tape whose first size frames these are, as two
// doubles at title: first and end.
EMSCRIPTEN_KEEPALIVE void tw_text_title(const unsigned char* tape, std::size_t size,
                                        double* title) {
  const TextTitle found = tapewise::text_title(tape, size);
  title[0] = static_cast<double>(found.first);
  title[1] = static_cast<double>(found.end);
}
EMSCRIPTEN_KEEPALIVE double tw_title_reach() { return static_cast<double>(tapewise::kTitleReach); }

EMSCRIPTEN_KEEPALIVE TextTapeReader* tw_text_tape_new() { return new TextTapeReader(); }
EMSCRIPTEN_KEEPALIVE void tw_text_tape_write(TextTapeReader* reader, const unsigned char* tape,
                                             std::size_t size) {
  reader->write(tape, size);
}
EMSCRIPTEN_KEEPALIVE void tw_text_tape_close(TextTapeReader* reader) { reader->close(); }
EMSCRIPTEN_KEEPALIVE void tw_text_tape_free(TextTapeReader* reader) { delete reader; }
// How many doubles tw_text_tape_read() writes.
EMSCRIPTEN_KEEPALIVE int tw_text_tape_numbers() {
  return static_cast<int>(tapewise::kTextTapeCountFields.size() + 6 +
                          kKept.size() * (1 + TextTapeReader::kFramesKept));
}
// What the reader has found, as doubles: the counts in the order of
// tw_text_tape_count_name's names; the title's first and end; the text's
// first frame; 1 or 0 for a closing frame, and its place; 1 or 0 for
// intact; then for bad parity, bit 6, no character and after the closing
// frame in turn, how many frames are kept and room for kFramesKept of
// them.
EMSCRIPTEN_KEEPALIVE void tw_text_tape_read(const TextTapeReader* reader, double* numbers) {
  const tapewise::TextTapeCounts counts = reader->counts();
  for (const auto& field : tapewise::kTextTapeCountFields) {
    *numbers++ = static_cast<double>(counts.*field.member);
  }
  *numbers++ = static_cast<double>(reader->title().first);
  *numbers++ = static_cast<double>(reader->title().end);
  *numbers++ = static_cast<double>(reader->text_first_frame());
  *numbers++ = reader->has_closing_frame() ? 1.0 : 0.0;
  *numbers++ = static_cast<double>(reader->closing_frame());
  *numbers++ = reader->intact() ? 1.0 : 0.0;
  for (const TextMeaning meaning : kKept) {
    const std::vector<std::uint64_t> frames = reader->first_frames(meaning);
    numbers[0] = static_cast<double>(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) numbers[1 + i] = static_cast<double>(frames[i]);
    numbers += 1 + TextTapeReader::kFramesKept;
  }
}
EMSCRIPTEN_KEEPALIVE const char* tw_text_tape_count_name(int i) {
  return i >= 0 && static_cast<std::size_t>(i) < tapewise::kTextTapeCountFields.size()
             ? tapewise::kTextTapeCountFields[static_cast<std::size_t>(i)].name
             : nullptr;
}

// The meanings by the numbers read() gives: their ids and labels, null
// past the last.
EMSCRIPTEN_KEEPALIVE const char* tw_text_meaning_id(int i) { return tapewise::text_meaning_id(i); }
EMSCRIPTEN_KEEPALIVE const char* tw_text_meaning_label(int i) {
  return tapewise::text_meaning_label(i);
}
EMSCRIPTEN_KEEPALIVE const char* tw_list_meaning_id(int i) { return tapewise::list_meaning_id(i); }
EMSCRIPTEN_KEEPALIVE const char* tw_list_meaning_label(int i) {
  return tapewise::list_meaning_label(i);
}

}  // extern "C"
