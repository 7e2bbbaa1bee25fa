// What each frame of a tape means to tape to text and to the listing, for
// a picture of the tape: the library's FrameReader, as tapewise.js's
// FrameReader and frameMeanings() call it.
#include "tapewise/frame_reader.h"

#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>

using tapewise::FrameReader;

extern "C" {

EMSCRIPTEN_KEEPALIVE FrameReader* tw_frame_reader_new() { return new FrameReader(); }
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
