// Uses the installed tapewise library the way another program would, and
// exits with 1 unless a text survives the trip to tape and back.
#include <tapewise/tapewise.h>

#include <cstdio>
#include <span>
#include <string>

namespace {

int failures = 0;

void check(bool ok, const char* what) {
  if (!ok) {
    (void)std::fprintf(stderr, "consumer: %s\n", what);
    ++failures;
  }
}

}  // namespace

int main() {
  const std::string text = "Hello, World\n";
  const std::string tape = tapewise::encode(text);
  check(tape == "\xBC\x38\xBA\xB5\x23\x23\x26\x9B\x80\xBC\x16\xBA\x26\x29\x23\x34\xBF\x0B",
        "encode gives the wrong frames");
  check(tapewise::decode(tape) == text + "@", "decode does not give the text back");

  // The streaming decoder, fed the tape in two pieces cut inside a shift.
  tapewise::StringSink sink;
  tapewise::Decoder decoder(sink);
  const std::span<const unsigned char> frames(reinterpret_cast<const unsigned char*>(tape.data()),
                                              tape.size());
  check(decoder.write(frames.first(10)) && decoder.write(frames.subspan(10)) && decoder.close(),
        "the streaming decoder fails");
  check(sink.text == text + "@", "the streaming decoder does not give the text back");

  check(tapewise::list(std::string("\x81\x82\x83\0\0", 5), 1, 0) == "010203  \n..",
        "list gives the wrong listing");

  if (failures == 0) std::puts("consumer: round trip through the installed library is exact");
  return failures == 0 ? 0 : 1;
}
