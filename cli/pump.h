// Moving bytes between file descriptors and a converter.
#ifndef TAPEWISE_CLI_PUMP_H
#define TAPEWISE_CLI_PUMP_H

#include <array>
#include <cerrno>
#include <cstddef>
#include <span>

#include "tapewise/tapewise.h"

namespace tapewise {

inline constexpr std::size_t kReadSize = std::size_t{64} * 1024;

// A Sink on a file descriptor. Every byte handed to put is written, however
// many write calls that takes; on failure the reason is kept in error().
class FdSink final : public Sink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  bool put(const unsigned char* bytes, std::size_t size) override;
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

// Reads up to bytes.size() bytes; 0 at the end of input, -1 with errno set
// on failure.
long read_some(int fd, std::span<unsigned char> bytes);

// Prints "tapewise: <what> error: <reason>" on standard error.
void report_error(const char* what, int error);

// Feeds everything on in_fd to the converter, then closes it. Returns the
// exit status: 0, or 1 after a read or write error, which is reported.
template <class Converter>
int pump(int in_fd, Converter& converter, const FdSink& sink) {
  std::array<unsigned char, kReadSize> buffer;
  for (;;) {
    const long n = read_some(in_fd, buffer);
    if (n < 0) {
      report_error("read", errno);
      return 1;
    }
    if (n == 0) break;
    if (!converter.write(buffer.data(), static_cast<std::size_t>(n))) {
      report_error("write", sink.error());
      return 1;
    }
  }
  if (!converter.close()) {
    report_error("write", sink.error());
    return 1;
  }
  return 0;
}

}  // namespace tapewise

#endif  // TAPEWISE_CLI_PUMP_H
