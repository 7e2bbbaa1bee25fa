// The whole-buffer conveniences of the library: one converter, one write,
// one close.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "tapewise/tapewise.h"

namespace tapewise {
namespace {

// A converter carries its output buffer inside it, too large to put on the
// stack of a caller that may be running on a small thread stack.
template <class Converter, class... Args>
std::string run(std::string_view input, Args... args) {
  StringSink sink;
  const auto converter = std::make_unique<Converter>(sink, args...);
  converter->write(std::span<const unsigned char>(
      reinterpret_cast<const unsigned char*>(input.data()), input.size()));
  converter->close();
  return std::move(sink.text);
}

}  // namespace

std::string encode(std::string_view text) { return run<Encoder>(text); }

std::string decode(std::string_view tape) { return run<Decoder>(tape); }

std::string list(std::string_view tape, int perline, int gap) {
  return run<Lister>(tape, perline, gap);
}

}  // namespace tapewise
