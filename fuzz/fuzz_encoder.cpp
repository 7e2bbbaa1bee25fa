// Text to tape, on any bytes at all.
//
// The fuzz data ends with the parameters (where to cut the text, how often
// to double it, where the Sink gives up); the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "kernel/kernels.h"
#include "text_tape/encoder.h"
#include "text_tape/tapecode.h"

namespace tapewise::fuzz {
namespace {

void check(FuzzedDataProvider& data) {
  const Drawn drawn(data);
  const std::string& text = drawn.input;

  // Whatever a kernel does inside, it punches what encode_step gives a byte
  // at a time, however the text arrives.
  const std::string tape = reference_encode(text);
  check_every_kernel([](const Kernel& kernel) { return encoding(kernel); }, drawn, tape);

  // Every frame has odd parity and bit 6 clear, and the closing frame ends
  // the tape.
  for (const char frame : tape) FUZZ_CHECK(is_text_frame(static_cast<unsigned char>(frame)));
  FUZZ_CHECK(!tape.empty() && static_cast<unsigned char>(tape.back()) == kClosingFrame);

  // The tape reads back as the characters that have a code, and "@".
  std::string kept;
  for (const char c : text) {
    if (has_code(static_cast<unsigned char>(c))) kept += c;
  }
  FUZZ_CHECK(reference_decode(tape) == kept + "@");
}

}  // namespace
}  // namespace tapewise::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  tapewise::fuzz::check(data);
  return 0;
}
