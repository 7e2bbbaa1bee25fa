// The program's plumbing between pipes while a signal handler installed
// without SA_RESTART interrupts it again and again: blocked reads and
// writes fail with EINTR, and writes into a pipe that is being drained
// slowly come back short. Nothing may be lost or written twice.
#include "stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include "convert/encoder.h"
#include "test_support.h"

namespace tapewise {
namespace {

std::atomic<int> interruptions{0};

void count_interruption(int /*signal*/) { interruptions.fetch_add(1, std::memory_order_relaxed); }

TEST(Interrupted, PumpLosesNothingBetweenPipes) {
  static_assert(std::atomic<int>::is_always_lock_free, "the handler must be async-signal-safe");
  struct sigaction action {};
  action.sa_handler = count_interruption;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: every blocked call is cut short
  struct sigaction old {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &old), 0) << std::strerror(errno);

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
  sigaction(SIGUSR1, &old, nullptr);

  EXPECT_EQ(status, 0);
  const std::string expected = testing::convert<Encoder>(text);
  EXPECT_TRUE(tape == expected) << tape.size() << " bytes written, " << expected.size()
                                << " expected";
  EXPECT_GT(interruptions.load(), 0);
}

}  // namespace
}  // namespace tapewise
