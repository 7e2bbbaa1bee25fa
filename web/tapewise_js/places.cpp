// Where each byte of a job's input ends in its output, for a page that
// shows a text beside its tape: the library's Places, as tapewise.js's
// Places call them, made with the kernel a page chose for skipping.
#include "tapewise/places.h"

#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>

#include "kernel_in_use.h"
#include "tapewise/tapewise.h"

using tapewise::Places;

extern "C" {

EMSCRIPTEN_KEEPALIVE Places* tw_places_encode(double leader, double trailer) {
  return new Places(Places::encode(static_cast<std::uint64_t>(leader),
                                   static_cast<std::uint64_t>(trailer),
                                   tapewise::web::kernel_in_use()));
}
EMSCRIPTEN_KEEPALIVE Places* tw_places_decode() {
  return new Places(Places::decode(tapewise::web::kernel_in_use()));
}
EMSCRIPTEN_KEEPALIVE Places* tw_places_list(int perline, int gap) {
  return new Places(Places::list(perline, gap, tapewise::web::kernel_in_use()));
}
EMSCRIPTEN_KEEPALIVE Places* tw_places_unlist() {
  return new Places(Places::unlist(tapewise::web::kernel_in_use()));
}

// The offsets as the numbers JavaScript reads: doubles, which hold every
// offset below 2^53 (8 PiB) exactly.
EMSCRIPTEN_KEEPALIVE void tw_places_read(Places* places, const unsigned char* input,
                                         std::size_t size, double* ends) {
  places->read(input, size, ends);
}
EMSCRIPTEN_KEEPALIVE void tw_places_skip(Places* places, const unsigned char* input,
                                         std::size_t size) {
  places->skip(input, size);
}
EMSCRIPTEN_KEEPALIVE double tw_places_offset(const Places* places) {
  return static_cast<double>(places->offset());
}
// A reader carrying on from where another has got to.
EMSCRIPTEN_KEEPALIVE Places* tw_places_copy(const Places* places) { return new Places(*places); }
EMSCRIPTEN_KEEPALIVE void tw_places_free(Places* places) { delete places; }

// Where the listing went wrong, for 'unlist': the reason (null while it
// reads well), its line and its column.
EMSCRIPTEN_KEEPALIVE const char* tw_places_error_reason(const Places* places) {
  const tapewise::ListingError* error = places->error();
  return error != nullptr ? error->reason().data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE double tw_places_error_line(const Places* places) {
  const tapewise::ListingError* error = places->error();
  return error != nullptr ? static_cast<double>(error->line()) : 0;
}
EMSCRIPTEN_KEEPALIVE double tw_places_error_column(const Places* places) {
  const tapewise::ListingError* error = places->error();
  return error != nullptr ? static_cast<double>(error->column()) : 0;
}

}  // extern "C"
