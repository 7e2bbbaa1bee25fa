// Uses the installed tapewise library the way another program would, and
// exits with 1 unless a text survives the trip to tape and back. It names
// things of its own as the library does inside (lower, upper, Output) after
// a using-directive, to show that the headers declare nothing but the API.
#include <tapewise/tapewise.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>

using namespace tapewise;

namespace {

int failures = 0;

void check(bool ok, const char* what) {
  if (!ok) {
    (void)std::fprintf(stderr, "consumer: %s\n", what);
    ++failures;
  }
}

// Converters are handles: small, moved, never copied.
template <class Converter>
constexpr bool kIsHandle = sizeof(Converter) <= 64 && std::is_move_constructible_v<Converter> &&
                           !std::is_copy_constructible_v<Converter>;
static_assert(kIsHandle<Encoder> && kIsHandle<Decoder> && kIsHandle<Lister>);

// A Sink of our own: from a shared library, deriving needs Sink's vtable
// and type information exported along with its functions.
class CountingSink final : public Sink {
 public:
  bool put(const unsigned char* /*bytes*/, std::size_t size) override {
    count += size;
    return true;
  }
  std::size_t count = 0;
};

}  // namespace

int main() {
  const int lower = 3;
  const int upper = 4;
  const std::string Output = "ours";
  check(lower + upper == 7 && Output == "ours", "our own names are not our own");

  const std::string text = "Hello, World\n";
  const std::string tape = encode(text);
  check(tape == "\xBC\x38\xBA\xB5\x23\x23\x26\x9B\x80\xBC\x16\xBA\x26\x29\x23\x34\xBF\x0B",
        "encode gives the wrong frames");
  check(decode(tape) == text + "@", "decode does not give the text back");

  // The streaming decoder, fed std::strings cut inside a shift, and moved
  // half way.
  StringSink sink;
  Decoder first(sink);
  check(first.write(tape.substr(0, 10)), "the streaming decoder fails");
  Decoder decoder = std::move(first);
  check(decoder.write(tape.substr(10)) && decoder.close(), "the moved decoder fails");
  check(sink.text == text + "@", "the streaming decoder does not give the text back");
  check(!decoder.write(tape), "a write after close is taken");

  CountingSink counter;
  Encoder encoder(counter);
  check(encoder.write(text) && encoder.close() && counter.count == tape.size(),
        "a Sink of our own does not get the whole tape");

  check(list(std::string("\x81\x82\x83\0\0", 5), 1, 0) == "010203  \n..",
        "list gives the wrong listing");
  check(std::string(version()) == std::to_string(TAPEWISE_VERSION_MAJOR) + "." +
                                      std::to_string(TAPEWISE_VERSION_MINOR) + "." +
                                      std::to_string(TAPEWISE_VERSION_PATCH),
        "version() and the version macros differ");

  if (failures == 0) {
    std::printf("consumer (C++%ld): round trip through the installed library is exact\n",
                __cplusplus / 100 % 100);
  }
  return failures == 0 ? 0 : 1;
}
