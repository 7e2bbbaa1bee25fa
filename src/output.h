// Buffered output shared by the three converters.
//
// A converter never writes to a file itself: it fills an Output, and the
// Output hands whole buffers to a Sink. The program's Sink is standard
// output; tests and other callers can collect the bytes in memory.
#ifndef TAPEWISE_OUTPUT_H
#define TAPEWISE_OUTPUT_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "tapewise/tapewise.h"

namespace tapewise {

// A fixed buffer in front of a Sink. Errors are sticky: once the Sink has
// failed, everything written afterwards is dropped and ok() stays false.
class Output {
 public:
  // A listing writes nearly three times what it reads; with a buffer of
  // this size its writes, each a system call, take a fifth less of its time
  // than with 64 KiB.
  static constexpr std::size_t kBufferSize = std::size_t{256} * 1024;
  // Vector loops store whole registers; this much room past the buffer's
  // end takes the bytes beyond their last output byte.
  static constexpr std::size_t kOverhang = 64;

  explicit Output(Sink& sink) : sink_(sink) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  bool ok() const { return ok_; }
  // The bytes written and not yet handed to the Sink: with the Sink's own
  // count, how much has been written, without a flush after every byte.
  std::size_t buffered() const { return len_; }

  // Runs a converter's loop over input in pieces whose output is sure to fit
  // the buffer, given the most bytes that one input byte can become. The
  // loop takes a piece and the place in the buffer to write it to, and
  // returns the end of what it wrote; it may store past that end, within
  // the room its piece was given and kOverhang bytes more.
  template <class Loop>
  void transform(std::size_t most_per_byte, std::span<const unsigned char> input, Loop loop) {
    while (!input.empty() && ok_) {
      const std::size_t n = std::min(input.size(), room() / most_per_byte);
      // Where the rest will not fit, a buffer three quarters full goes
      // first: filled to the brim in ever shorter pieces, it took a
      // listing of random bytes some sixty calls of the loop a buffer.
      if (n == 0 || (n < input.size() && room() < kBufferSize / 4)) {
        flush();
        continue;
      }
      const unsigned char* end = loop(input.first(n), cursor());
      len_ = static_cast<std::size_t>(end - buf_.data());
      input = input.subspan(n);
    }
  }

  void put(unsigned char byte) {
    if (len_ == kBufferSize && !flush()) return;
    buf_[len_++] = byte;
  }
  void put(std::string_view text);
  // Writes count copies of byte, a buffer at a time, so that even billions
  // of them take no more memory and stop as soon as the Sink fails.
  void fill(unsigned char byte, std::uint64_t count);

  // Hands the buffered bytes, if any, to the Sink (never an empty piece);
  // false once the Sink has failed.
  bool flush();

 private:
  unsigned char* cursor() { return buf_.data() + len_; }
  std::size_t room() const { return kBufferSize - len_; }

  Sink& sink_;
  std::size_t len_ = 0;
  bool ok_ = true;
  std::array<unsigned char, kBufferSize + kOverhang> buf_{};
};

}  // namespace tapewise

#endif  // TAPEWISE_OUTPUT_H
