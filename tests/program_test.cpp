// The program as a user runs it: arguments, standard input and output,
// standard error and the exit status, with each kernel this processor runs
// chosen through TAPEWISE_KERNEL.
//
// TAPEWISE_TEST_EMULATOR, when set, is a command (and its arguments, split
// at spaces) that runs the program, such as "qemu-x86_64 -cpu Nehalem".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace tapewise {
namespace {

using test_support::convert;
using test_support::decoding;
using test_support::encoding;
using test_support::from_hex;
using test_support::listing;

// What the plain loops make of an input in memory: what every kernel must
// make of it through the program.
const Kernel& plain() { return *supported_kernels().back(); }

struct Start {
  const char* kernel = nullptr;  // TAPEWISE_KERNEL, when set
  std::vector<std::string> args;
  std::string input;
  std::size_t piece = 0;              // > 0: input arrives in pieces of this size
  const char* stdin_path = nullptr;   // read this instead of input
  const char* stdout_path = nullptr;  // write here instead of to the test
  bool close_stdin = false;
  bool close_stdout = false;
  bool reader_gone = false;    // standard output is a pipe nobody reads
  std::size_t read_limit = 0;  // > 0: standard output is closed after this many bytes
  bool ignore_sigpipe = false;
  bool nonblocking = false;  // both pipes are left non-blocking
  // The input starts this late, and the output is read from this late.
  std::chrono::milliseconds input_delay{0};
  std::chrono::milliseconds output_delay{0};
};

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when killed
  int signal = 0;
};

void pipe_or_die(int fds[2]) { ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0) << std::strerror(errno); }

void read_all(int out_fd, int err_fd, std::string& out, std::string& err, std::size_t read_limit) {
  std::vector<pollfd> fds;
  if (out_fd >= 0) fds.push_back({out_fd, POLLIN, 0});
  fds.push_back({err_fd, POLLIN, 0});
  char buffer[65536];
  while (!fds.empty()) {
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      const bool enough = fds[i].fd == out_fd && read_limit > 0 && out.size() >= read_limit;
      if (n > 0 && !enough) {
        (fds[i].fd == err_fd ? err : out).append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || enough || errno != EINTR) {
        close(fds[i].fd);
        fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
  }
}

Outcome run(const Start& run) {
  (void)signal(SIGPIPE, SIG_IGN);  // the test itself must survive a child that stops reading
  Outcome outcome;
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  const bool feed = !run.close_stdin && run.stdin_path == nullptr;
  const bool capture = !run.close_stdout && run.stdout_path == nullptr;
  if (feed) pipe_or_die(in);
  if (capture) pipe_or_die(out);
  pipe_or_die(err);
  if (run.reader_gone) {
    close(out[0]);
    out[0] = -1;
  }

  std::vector<std::string> words;
  if (const char* emulator = std::getenv("TAPEWISE_TEST_EMULATOR"); emulator != nullptr) {
    std::istringstream split(emulator);
    for (std::string word; split >> word;) words.push_back(word);
  }
  words.emplace_back(TAPEWISE_BINARY);
  words.insert(words.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The environment is made before the fork: the child only calls what is
  // safe between fork and exec.
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::string_view(*variable).starts_with("TAPEWISE_KERNEL=")) continue;
    variables.emplace_back(*variable);
  }
  if (run.kernel != nullptr) variables.push_back(std::string("TAPEWISE_KERNEL=") + run.kernel);
  std::vector<char*> envp;
  envp.reserve(variables.size() + 1);
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    (void)signal(SIGPIPE, run.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    if (feed) dup2(in[0], 0);
    if (run.stdin_path != nullptr) dup2(open(run.stdin_path, O_RDONLY), 0);
    if (run.close_stdin) close(0);
    if (capture) dup2(out[1], 1);
    if (run.stdout_path != nullptr) dup2(open(run.stdout_path, O_WRONLY), 1);
    if (run.close_stdout) close(1);
    dup2(err[1], 2);
    if (run.nonblocking) {
      fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
      fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
    }
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (feed) close(in[0]);
  if (capture) close(out[1]);
  close(err[1]);

  std::thread writer([&] {
    if (!feed) return;
    std::this_thread::sleep_for(run.input_delay);
    std::string_view rest = run.input;
    while (!rest.empty()) {
      const std::size_t n = run.piece > 0 ? std::min(run.piece, rest.size()) : rest.size();
      const ssize_t written = write(in[1], rest.data(), n);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(written));
      if (run.piece > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    close(in[1]);
  });
  std::this_thread::sleep_for(run.output_delay);
  read_all(out[0], err[0], outcome.out, outcome.err, run.read_limit);
  writer.join();

  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

struct ProgramCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string output;
  friend void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }
};

using ProgramTest = test_support::KernelTest<ProgramCase>;

TEST_P(ProgramTest, WritesExactlyThisAndSucceeds) {
  const ProgramCase& c = test_case();
  const Outcome outcome = run({.kernel = kernel().name.data(), .args = c.args, .input = c.input});
  EXPECT_EQ(outcome.out, c.output);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, 0);
}

const std::string kWord = from_hex("81 82 83");
const std::string kHiTape = from_hex("BC 38 BA B9 BF 0B");

// Five thousand options that do nothing, the one that counts, the numbers,
// and five thousand more arguments that are ignored.
std::vector<std::string> thousands_of_arguments() {
  std::vector<std::string> args(5000, "-x");
  args.insert(args.end(), {"-a", "3", "4"});
  args.insert(args.end(), 5000, "-f");
  return args;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ProgramTest,
    test_support::on_every_kernel(::testing::Values(
        ProgramCase{"ListingByDefault",
                    {},
                    std::string(70, '\0'),
                    std::string(65, '.') + "\n\n" + std::string(5, '.')},
        ProgramCase{"EncodeEmpty", {"-f"}, "", "\x0B"},
        ProgramCase{"Encode", {"-F"}, "Hi\n", kHiTape},
        ProgramCase{"Decode", {"/a"}, kHiTape, "Hi\n@"},
        ProgramCase{"DecodeWinsOverEncode", {"-f", "-a"}, kHiTape, "Hi\n@"},
        ProgramCase{"UnknownOptionThenNumber",
                    {"-x", "3"},
                    kWord + kWord + kWord + kWord + kWord,
                    "010203  010203  010203  010203\n\n010203  "},
        ProgramCase{"MinusFiveIsAnOption",
                    {"-5"},
                    std::string(70, '\0'),
                    std::string(65, '.') + "\n\n" + std::string(5, '.')},
        ProgramCase{"SpaceThenMinusFive", {" -5"}, std::string(2, '\0'), ".\n\n.\n\n"},
        ProgramCase{"NegativeGap", {"4", "-2"}, std::string(1, '\0') + kWord, ".\n010203  "},
        ProgramCase{
            "OptionAfterNumber", {"3", "-f"}, std::string(26, 'x'), std::string(25, '.') + "\n."},
        ProgramCase{"NumbersIgnoredByDecoder", {"-a", "5", "7"}, kHiTape, "Hi\n@"},
        ProgramCase{"EmptyListing", {"0", "0"}, "", ""},
        // Numbers at and beyond the ends of the int range stop at the ends.
        ProgramCase{
            "LargestNumbers", {"2147483647", "2147483647"}, kWord + kWord, "010203  010203  "},
        ProgramCase{"BeyondTheLimits",
                    {"99999999999999999999", "-2147483649"},
                    kWord + std::string(1, '\0') + kWord,
                    "010203  \n.\n010203  "},
        ProgramCase{"MostNegativePerline", {" -2147483648", "0"}, std::string(2, '\0'), ".\n.\n"},
        ProgramCase{"EmptyArguments", {"", ""}, std::string(1, '\0') + kWord, ".\n010203\n"},
        ProgramCase{"ThousandsOfArguments", thousands_of_arguments(), kHiTape, "Hi\n@"})),
    test_support::CaseOnKernelName());

std::string error_line(const char* what, int error) {
  return std::string("tapewise: ") + what + " error: " + std::strerror(error) + "\n";
}

TEST(ProgramErrors, FullDisk) {
  const Outcome outcome = run({.args = {"-f"}, .input = "abc", .stdout_path = "/dev/full"});
  EXPECT_EQ(outcome.err, error_line("write", ENOSPC));
  EXPECT_EQ(outcome.status, 1);
}

TEST(ProgramErrors, DirectoryAsInput) {
  const Outcome outcome = run({.args = {"-a"}, .stdin_path = "/"});
  EXPECT_EQ(outcome.err, error_line("read", EISDIR));
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.status, 1);
}

// A tape cut short by a read error gets no closing frame.
TEST(ProgramErrors, ClosedInput) {
  const Outcome outcome = run({.args = {"-f"}, .close_stdin = true});
  EXPECT_EQ(outcome.err, error_line("read", EBADF));
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.status, 1);
}

TEST(ProgramErrors, ClosedOutput) {
  const Outcome outcome = run({.args = {"-f"}, .close_stdout = true});
  EXPECT_EQ(outcome.err, error_line("write", EBADF));
  EXPECT_EQ(outcome.status, 1);
}

TEST(ProgramErrors, ReaderGoneWithSigpipeIgnored) {
  const Outcome outcome =
      run({.args = {"-f"}, .input = "abc", .reader_gone = true, .ignore_sigpipe = true});
  EXPECT_EQ(outcome.err, error_line("write", EPIPE));
  EXPECT_EQ(outcome.status, 1);
}

// Two billion line feeds would take a while; a reader that has gone stops
// the run at the first write.
TEST(ProgramErrors, ReaderGoneStopsEndlessGap) {
  const Outcome outcome = run({.args = {"0", "2147483647"},
                               .input = std::string(1, '\0'),
                               .reader_gone = true,
                               .ignore_sigpipe = true});
  EXPECT_EQ(outcome.err, error_line("write", EPIPE));
  EXPECT_EQ(outcome.status, 1);
}

// A reader that goes away in the middle of a billion line feeds stops the
// run there: at once and quietly with SIGPIPE's default action, or with a
// write error when it is ignored.
TEST(ProgramErrors, ReaderLeavesDuringHugeGap) {
  for (const bool ignore_sigpipe : {false, true}) {
    SCOPED_TRACE(ignore_sigpipe ? "SIGPIPE ignored" : "SIGPIPE default");
    const Outcome outcome = run({.args = {"0", "1000000000"},
                                 .input = std::string(1, '\0'),
                                 .read_limit = 1 << 20,
                                 .ignore_sigpipe = ignore_sigpipe});
    ASSERT_GE(outcome.out.size(), 1U << 20);
    std::string expected = ".";  // appended: see Convert.DecoderReadsEveryFrame
    expected.append(outcome.out.size() - 1, '\n');
    EXPECT_EQ(outcome.out, expected);
    if (ignore_sigpipe) {
      EXPECT_EQ(outcome.err, error_line("write", EPIPE));
      EXPECT_EQ(outcome.status, 1);
    } else {
      EXPECT_EQ(outcome.err, "");
      EXPECT_EQ(outcome.signal, SIGPIPE);
    }
  }
}

TEST(ProgramErrors, ReaderGoneEndsQuietly) {
  const Outcome outcome = run({.args = {"-f"}, .input = "abc", .reader_gone = true});
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.signal, SIGPIPE);
}

class ProgramStreams : public test_support::EveryKernel {
 protected:
  static Start with_kernel(Start run) {
    run.kernel = kernel().name.data();
    return run;
  }
};

// Megabytes through the program, arriving whole or in short reads, give
// exactly what the plain loops give in memory.
TEST_P(ProgramStreams, LargeAndTrickledInputs) {
  std::mt19937 random(12345);
  std::string bytes(3 << 20, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  const std::string tape = convert(encoding(plain()), bytes);

  EXPECT_EQ(run(with_kernel({.args = {"-f"}, .input = bytes})).out, tape);
  EXPECT_EQ(run(with_kernel({.args = {"-a"}, .input = tape})).out,
            convert(decoding(plain()), tape));
  EXPECT_EQ(run(with_kernel({.input = bytes})).out, convert(listing(plain(), 8, 1), bytes));
  EXPECT_EQ(run(with_kernel({.args = {"3", "2"}, .input = bytes})).out,
            convert(listing(plain(), 3, 2), bytes));

  const std::string small = bytes.substr(0, 4000);
  EXPECT_EQ(run(with_kernel({.args = {"-f"}, .input = small, .piece = 7})).out,
            convert(encoding(plain()), small));
  EXPECT_EQ(run(with_kernel({.args = {"-a"}, .input = small, .piece = 5})).out,
            convert(decoding(plain()), small));
  EXPECT_EQ(run(with_kernel({.args = {"1", "0"}, .input = small, .piece = 2})).out,
            convert(listing(plain(), 1, 0), small));
}

// Descriptors left non-blocking: the input is not there yet when the
// program first reads, and the output pipe fills before anyone reads it.
// The program waits for both rather than failing.
TEST_P(ProgramStreams, NonBlockingPipesAreWaitedOn) {
  const std::string text(1 << 20, 'a');
  const Outcome outcome = run(with_kernel({.args = {"-f"},
                                           .input = text,
                                           .nonblocking = true,
                                           .input_delay = std::chrono::milliseconds(100),
                                           .output_delay = std::chrono::milliseconds(200)}));
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(outcome.out == std::string(1 << 20, '\x31') + "\x0B") << outcome.out.size();
}

INSTANTIATE_TEST_SUITE_P(Kernels, ProgramStreams, ::testing::ValuesIn(test_support::kernels()),
                         test_support::KernelName());

// A name that no kernel has, or that this processor cannot run, leaves the
// choice to the program, without a word.
TEST(ProgramKernel, UnknownNameIsPassedOver) {
  for (const char* name : {"", "no-such-kernel", "avx512", "PLAIN"}) {
    const Outcome outcome = run({.kernel = name, .args = {"-a"}, .input = kHiTape});
    EXPECT_EQ(outcome.out, "Hi\n@") << name;
    EXPECT_EQ(outcome.err, "") << name;
    EXPECT_EQ(outcome.status, 0) << name;
  }
}

}  // namespace
}  // namespace tapewise
