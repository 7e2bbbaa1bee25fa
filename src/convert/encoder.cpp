#include "encoder.h"

namespace tapewise {

namespace {

constexpr std::size_t kMaxFramesPerByte = 2;

// encode_step for every case state and byte, worked out by the compiler.
constexpr auto kEncodeTable = [] {
  std::array<std::array<EncodeStep, 256>, 2> table{};
  for (const Case state : {Case::kLower, Case::kUpper}) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      table[static_cast<unsigned>(state)][byte] =
          encode_step(state, static_cast<unsigned char>(byte));
    }
  }
  return table;
}();

}  // namespace

unsigned char* encode_plain(std::span<const unsigned char> text, Case& state, unsigned char* out) {
  // Both frames are stored every time; the cursor moves past only those
  // that belong to the byte.
  for (const unsigned char byte : text) {
    const EncodeStep& step = kEncodeTable[static_cast<unsigned>(state)][byte];
    out[0] = step.frames[0];
    out[1] = step.frames[1];
    out += step.count;
    state = step.next;
  }
  return out;
}

Encoder::Encoder(Sink& sink) : out_(sink) {
  const EncodeLoop vector = vector_encode_loop();
  loop_ = vector != nullptr ? vector : encode_plain;
}

// tapewise -f < text > tape
bool Encoder::write(std::span<const unsigned char> text) {
  out_.transform(kMaxFramesPerByte, text,
                 [this](auto piece, unsigned char* out) { return loop_(piece, state_, out); });
  return out_.flush();
}

bool Encoder::close() {
  if (!closed_) out_.put(kClosingFrame);
  closed_ = true;
  return out_.flush();
}

}  // namespace tapewise
