/*
 * Copies bytes into the fixed buffer as far as they fit, and drains it to the Sink when more must
 * go into a full one.
 */
#include "output.h"

#include <algorithm>
#include <cstring>

namespace tapewise {

void Output::put(std::string_view text) {
  while (!text.empty() && ok_) {
    if (len_ == kBufferSize && !flush()) return;
    const std::size_t n = std::min(text.size(), room());
    std::memcpy(cursor(), text.data(), n);
    len_ += n;
    text.remove_prefix(n);
  }
}

void Output::fill(unsigned char byte, std::uint64_t count) {
  while (count > 0 && ok_) {
    if (len_ == kBufferSize && !flush()) return;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, room()));
    std::memset(cursor(), byte, n);
    len_ += n;
    count -= n;
  }
}

bool Output::flush() {
  if (ok_ && len_ > 0) ok_ = sink_.put(buf_.data(), len_);
  // Emptied after a failure too: the bytes are dropped, and len_ stays within the buffer.
  len_ = 0;
  return ok_;
}

}  // namespace tapewise
