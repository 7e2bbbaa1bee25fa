#include "pump.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tapewise {
namespace {

// A descriptor left non-blocking by whoever opened it is waited on, not
// treated as broken.
bool wait_for(int fd, short events) {
  pollfd p{.fd = fd, .events = events, .revents = 0};
  while (poll(&p, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

bool FdSink::put(const unsigned char* bytes, std::size_t size) {
  std::span<const unsigned char> rest(bytes, size);
  while (!rest.empty()) {
    const ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n > 0) {
      rest = rest.subspan(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_for(fd_, POLLOUT)) continue;
    // write never returns 0 for a non-empty buffer; should it, retrying
    // could loop for ever.
    error_ = n < 0 ? errno : EIO;
    return false;
  }
  return true;
}

long read_some(int fd, std::span<unsigned char> bytes) {
  for (;;) {
    const ssize_t n = ::read(fd, bytes.data(), bytes.size());
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_for(fd, POLLIN)) continue;
    return -1;
  }
}

void report_error(const char* what, int error) {
  const std::string line =
      std::string("tapewise: ") + what + " error: " + std::strerror(error) + "\n";
  // Nothing more can be done if standard error fails too.
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace tapewise
