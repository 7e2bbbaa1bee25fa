// The program's plumbing between descriptors: reads and writes cut short
// by a signal handler installed without SA_RESTART, writes that come back
// short, and descriptors left non-blocking, on a pipe that is empty or full.
// Nothing may be lost or written twice.
#ifdef __EMSCRIPTEN__
#include <gtest/gtest.h>

TEST(Pump, MovesBytesBetweenDescriptors) {
  GTEST_SKIP() << "WebAssembly under node has no pipes between threads, nor a second thread "
                  "to fill or drain them";
}
#else
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include "pump.h"
#include "test_support.h"

namespace tapewise {
namespace {

std::atomic<int> interruptions{0};

void count_interruption(int /*signal*/) { interruptions.fetch_add(1, std::memory_order_relaxed); }

// SIGUSR1 counted, without SA_RESTART, so that every blocked call it lands
// in is cut short; the old action comes back at the end of the scope.
class CountedInterruptions {
 public:
  CountedInterruptions() {
    static_assert(std::atomic<int>::is_always_lock_free, "the handler must be async-signal-safe");
    struct sigaction action {};
    action.sa_handler = count_interruption;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    EXPECT_EQ(sigaction(SIGUSR1, &action, &old_), 0) << std::strerror(errno);
  }
  CountedInterruptions(const CountedInterruptions&) = delete;
  CountedInterruptions& operator=(const CountedInterruptions&) = delete;
  ~CountedInterruptions() { sigaction(SIGUSR1, &old_, nullptr); }

 private:
  struct sigaction old_ {};
};

// Whether a signal handler may return in a program with more than one
// thread. Not under qemu-i386 (the i686 cross build's tests): there the
// thread it returns to is left with another thread's thread pointer, and
// pthread_join, for one, then fails with EDEADLK; qemu-x86_64 and the others
// keep each thread's own.
bool signals_return_in_threads() {
#if defined(__i386__)
  // NOLINTNEXTLINE(concurrency-mt-unsafe): no thread is running yet
  const char* emulator = std::getenv("TAPEWISE_TEST_EMULATOR");
  return emulator == nullptr || !std::string_view(emulator).starts_with("qemu-i386");
#else
  return true;
#endif
}
constexpr const char* kNoSignalsInThreads =
    "qemu-i386 gives a thread that a signal handler returns to another thread's thread pointer";

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// What read_some gets from a pipe, made with the given flags, that is empty
// when it starts and has "xyz" written to it 100 ms later; with interrupt,
// SIGUSR1 lands in the waiting read at 50 ms. "-1" when the read fails.
std::string read_late_bytes(int flags, bool interrupt) {
  int fds[2] = {-1, -1};
  if (pipe2(fds, O_CLOEXEC | flags) != 0) return "no pipe";
  const pthread_t reading = pthread_self();
  std::thread later([&] {
    sleep_ms(50);
    if (interrupt) pthread_kill(reading, SIGUSR1);
    sleep_ms(50);
    EXPECT_EQ(write(fds[1], "xyz", 3), 3);
  });
  std::array<unsigned char, 16> buffer{};
  const long n = read_some(fds[0], buffer);
  later.join();
  close(fds[0]);
  close(fds[1]);
  return n < 0 ? "-1" : std::string(buffer.begin(), buffer.begin() + n);
}

// A read that waits on an empty pipe and is interrupted there is tried
// again, and gets the bytes that come later.
TEST(Interrupted, ReadIsTriedAgain) {
  if (!signals_return_in_threads()) GTEST_SKIP() << kNoSignalsInThreads;
  const CountedInterruptions counted;
  const int before = interruptions.load();
  EXPECT_EQ(read_late_bytes(0, true), "xyz");
  EXPECT_GT(interruptions.load(), before);
}

// A non-blocking pipe with nothing in it yet is waited on.
TEST(NonBlocking, ReadWaitsForInput) { EXPECT_EQ(read_late_bytes(O_NONBLOCK, false), "xyz"); }

// A non-blocking pipe that is full is waited on until it drains, and every
// byte goes through once.
TEST(NonBlocking, PutWaitsForRoom) {
  int fds[2] = {-1, -1};
  ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
  std::string sent;
  while (write(fds[1], "f", 1) == 1) sent += 'f';
  ASSERT_EQ(errno, EAGAIN);
  const std::string more(1 << 20, 'm');
  sent += more;

  // Drained until the write end is closed, after the put.
  std::string received;
  std::thread drain([&] {
    sleep_ms(50);
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
      if (n < 0) sleep_ms(1);
    }
  });
  FdSink sink(fds[1]);
  EXPECT_TRUE(sink.put(reinterpret_cast<const unsigned char*>(more.data()), more.size()));
  close(fds[1]);
  drain.join();
  EXPECT_TRUE(received == sent) << received.size() << " bytes of " << sent.size();
  close(fds[0]);
}

TEST(Interrupted, PumpLosesNothingBetweenPipes) {
  if (!signals_return_in_threads()) GTEST_SKIP() << kNoSignalsInThreads;
  const CountedInterruptions counted;

  std::mt19937 random(2718);
  std::string text(4 << 20, '\0');
  for (char& c : text) c = static_cast<char>(random());
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  // A small pipe fills at once, so a write blocks part way and the signal
  // cuts it short.
  ASSERT_GT(fcntl(out[1], F_SETPIPE_SZ, 4096), 0) << std::strerror(errno);

  // The input arrives in uneven pieces, from one byte to more than a
  // buffer, so the pump often waits for it and often writes a lot at once.
  std::thread writer([&] {
    std::string_view rest = text;
    std::size_t piece = 1;
    while (!rest.empty()) {
      const ssize_t n = write(in[1], rest.data(), std::min(piece, rest.size()));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(n));
      piece = piece * 7 % 99991 + 1;
      std::this_thread::yield();
    }
    close(in[1]);
  });
  // The output is drained a little at a time, so the pipe stays full.
  std::string tape;
  std::thread reader([&] {
    char buffer[997];
    for (;;) {
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      tape.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
  });
  std::atomic<bool> done{false};
  const pthread_t pumping = pthread_self();
  std::thread pest([&] {
    while (!done) {
      pthread_kill(pumping, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  });

  FdSink sink(out[1]);
  Encoder encoder(sink);
  const int status = pump(in[0], encoder, sink);
  done = true;
  pest.join();
  close(in[0]);
  close(out[1]);
  writer.join();
  reader.join();

  EXPECT_EQ(status, 0);
  const std::string expected = test_support::convert(encoding(*supported_kernels().back()), text);
  EXPECT_TRUE(tape == expected) << tape.size() << " bytes written, " << expected.size()
                                << " expected";
  EXPECT_GT(interruptions.load(), 0);
}

}  // namespace
}  // namespace tapewise

#endif  // __EMSCRIPTEN__
