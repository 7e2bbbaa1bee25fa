// Tape to text, on any frames at all.
//
// The fuzz data ends with the parameters (where to cut the tape, how often
// to double it, where the Sink gives up); the rest is the tape.
#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/decoder.h"
#include "convert/encoder.h"
#include "fuzz_support.h"

namespace tapewise::fuzz {
namespace {

void check(FuzzedDataProvider& data) {
  const Drawn drawn(data);
  const Cuts& cuts = drawn.cuts;
  const std::uint32_t cap = drawn.cap;
  const std::string& tape = drawn.input;

  // Whatever the Decoder does inside, it writes what decode_step gives a
  // frame at a time, however the tape arrives.
  const std::string text = convert_at_cuts<Decoder>(tape, cuts);
  FUZZ_CHECK(text == reference_decode(tape));

  // Only characters that have a code come out, so the text survives being
  // punched and read again, with "@" for the closing frame.
  for (const char c : text) FUZZ_CHECK(has_code(static_cast<unsigned char>(c)));
  FUZZ_CHECK(convert<Decoder>(convert<Encoder>(text, {}), {}) == text + "@");

  check_capped<Decoder>(tape, cuts.in(tape.size()), text, cap % (text.size() + 2));
}

}  // namespace
}  // namespace tapewise::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  tapewise::fuzz::check(data);
  return 0;
}
