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

// tapewise -f < text > tape
bool Encoder::write(std::span<const unsigned char> text) {
  out_.transform<kMaxFramesPerByte>(text, [this](auto piece, unsigned char* p) {
    // Both frames are stored every time; the cursor moves past only those
    // that belong to the byte.
    for (const unsigned char byte : piece) {
      const EncodeStep& step = kEncodeTable[static_cast<unsigned>(state_)][byte];
      p[0] = step.frames[0];
      p[1] = step.frames[1];
      p += step.count;
      state_ = step.next;
    }
    return p;
  });
  return out_.flush();
}

bool Encoder::close() {
  if (!closed_) out_.put(kClosingFrame);
  closed_ = true;
  return out_.flush();
}

}  // namespace tapewise
