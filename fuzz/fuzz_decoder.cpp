// Tape to text, on any frames at all.
//
// The fuzz data ends with the parameters (where to cut the tape, how often
// to double it, where the Sink gives up); the rest is the tape.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "kernel/kernels.h"
#include "text_tape/decoder.h"

namespace tapewise::fuzz {
namespace {

void check(FuzzedDataProvider& data) {
  const Drawn drawn(data);
  const std::string& tape = drawn.input;

  // Whatever a kernel does inside, it writes what decode_step gives a frame
  // at a time, however the tape arrives.
  const std::string text = reference_decode(tape);
  check_every_kernel([](const Kernel& kernel) { return decoding(kernel); }, drawn, text);

  // Only characters that have a code come out, so the text survives being
  // punched and read again, with "@" for the closing frame.
  for (const char c : text) FUZZ_CHECK(has_code(static_cast<unsigned char>(c)));
  FUZZ_CHECK(reference_decode(reference_encode(text)) == text + "@");
}

}  // namespace
}  // namespace tapewise::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  tapewise::fuzz::check(data);
  return 0;
}
