// The program as a user runs it: arguments, standard input and output,
// standard error and the exit status, and the kernel that TAPEWISE_KERNEL
// chooses. None of it depends on the kernel, whose loops are checked in
// memory; so the program runs with the one it picks.
//
// TAPEWISE_TEST_EMULATOR, when set, is a command (and its arguments, split
// at spaces) that runs the program, such as "qemu-x86_64 -cpu Nehalem".
#ifdef __EMSCRIPTEN__
#include <gtest/gtest.h>

TEST(Program, RunsAsAProcess) {
  GTEST_SKIP() << "WebAssembly under node cannot start the program as a process (no fork or exec), "
                  "nor run a second thread beside a test";
}
#else
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace tapewise {
namespace {

using test_support::convert;
using test_support::from_hex;

// What the plain loops make of an input in memory: what every kernel must
// make of it through the program.
const Kernel& plain() { return *supported_kernels().back(); }

struct Start {
  const char* program = TAPEWISE_BINARY;
  const char* kernel = nullptr;  // TAPEWISE_KERNEL, when set
  std::vector<std::string> args;
  std::string input;
  bool endless = false;               // the input, again and again, for as long as it is read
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
  // A program still running this late is killed: a hang fails its test
  // instead of stopping the suite. Far beyond what any run here takes, even
  // under an emulator.
  std::chrono::seconds deadline{30};
};

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when killed
  int signal = 0;
  bool past_deadline = false;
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
  words.emplace_back(run.program);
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

  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::thread guard([&] {
    std::unique_lock lock(mutex);
    if (!ended.wait_for(lock, run.deadline, [&] { return done; })) {
      // Not yet waited for, so the process is still there to be killed.
      kill(pid, SIGKILL);
      outcome.past_deadline = true;
    }
  });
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
      if (run.endless && rest.empty()) rest = run.input;
    }
    close(in[1]);
  });
  std::this_thread::sleep_for(run.output_delay);
  read_all(out[0], err[0], outcome.out, outcome.err, run.read_limit);
  writer.join();
  {
    const std::lock_guard lock(mutex);
    done = true;
  }
  ended.notify_one();
  guard.join();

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
  const char* kernel = nullptr;  // TAPEWISE_KERNEL, when set
  friend void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }
};

class ProgramTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramTest, WritesExactlyThisAndSucceeds) {
  const ProgramCase& c = GetParam();
  const Outcome outcome = run({.kernel = c.kernel, .args = c.args, .input = c.input});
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
    ::testing::Values(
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
        ProgramCase{"ThousandsOfArguments", thousands_of_arguments(), kHiTape, "Hi\n@"},
        // A name that no kernel has leaves the choice to the program, without
        // a word.
        ProgramCase{.name = "UnknownKernelIsPassedOver",
                    .args = {"-a"},
                    .input = kHiTape,
                    .output = "Hi\n@",
                    .kernel = "no-such-kernel"}),
    [](const auto& test) { return std::string(test.param.name); });

std::string error_line(const char* what, int error) {
  return std::string("tapewise: ") + what + " error: " + std::strerror(error) + "\n";
}

// A read or write error ends the run at once with one line on standard
// error and status 1, however much input is left, even endless input; a
// reader that goes away while SIGPIPE has its default action ends it
// quietly. Nothing is written to standard output after the error.
struct ErrorCase {
  const char* name;
  Start start;
  const char* what = nullptr;  // "read" or "write"; nullptr: ended by SIGPIPE
  int error = 0;
  friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class ProgramErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ProgramErrors, EndAtOnceAndSaySo) {
  const ErrorCase& c = GetParam();
  const Outcome outcome = run(c.start);
  EXPECT_FALSE(outcome.past_deadline) << "still running after " << c.start.deadline.count() << " s";
  EXPECT_EQ(outcome.out, "");
  if (c.what != nullptr) {
    EXPECT_EQ(outcome.err, error_line(c.what, c.error));
    EXPECT_EQ(outcome.status, 1);
  } else {
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.signal, SIGPIPE);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ProgramErrors,
    ::testing::Values(
        ErrorCase{"FullDisk",
                  {.args = {"-f"}, .input = "abc", .stdout_path = "/dev/full"},
                  "write",
                  ENOSPC},
        // tapewise < /dev/zero > /dev/full
        ErrorCase{"EndlessInputToFullDisk",
                  {.stdin_path = "/dev/zero", .stdout_path = "/dev/full"},
                  "write",
                  ENOSPC},
        ErrorCase{"EndlessTextToFullDisk",
                  {.args = {"-f"}, .input = "text ", .endless = true, .stdout_path = "/dev/full"},
                  "write",
                  ENOSPC},
        ErrorCase{"DirectoryAsInput", {.args = {"-a"}, .stdin_path = "/"}, "read", EISDIR},
        // A tape cut short by a read error gets no closing frame.
        ErrorCase{"ClosedInput", {.args = {"-f"}, .close_stdin = true}, "read", EBADF},
        ErrorCase{"ClosedOutput", {.args = {"-f"}, .close_stdout = true}, "write", EBADF},
        ErrorCase{"ReaderGoneWithSigpipeIgnored",
                  {.args = {"-f"}, .input = "abc", .reader_gone = true, .ignore_sigpipe = true},
                  "write",
                  EPIPE},
        ErrorCase{"ReaderGoneOnEndlessInput",
                  {.input = std::string(1, '\0'),
                   .endless = true,
                   .reader_gone = true,
                   .ignore_sigpipe = true},
                  "write",
                  EPIPE},
        // Two billion line feeds would take a while; a reader that has gone
        // stops the run at the first write.
        ErrorCase{"ReaderGoneStopsEndlessGap",
                  {.args = {"0", "2147483647"},
                   .input = std::string(1, '\0'),
                   .reader_gone = true,
                   .ignore_sigpipe = true},
                  "write",
                  EPIPE},
        ErrorCase{"ReaderGoneEndsQuietly", {.args = {"-f"}, .input = "abc", .reader_gone = true}}),
    [](const auto& test) { return std::string(test.param.name); });

// A reader that goes away in the middle of a billion line feeds stops the
// run there: at once and quietly with SIGPIPE's default action, or with a
// write error when it is ignored.
TEST(ReaderLeaves, DuringHugeGap) {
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

// Megabytes through the program, arriving whole or in short reads, give
// exactly what the plain loops give in memory.
TEST(ProgramStreams, LargeAndTrickledInputs) {
  std::mt19937 random(12345);
  std::string bytes(3 << 20, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  const std::string tape = convert(encoding(plain()), bytes);

  EXPECT_EQ(run({.args = {"-f"}, .input = bytes}).out, tape);
  EXPECT_EQ(run({.args = {"-a"}, .input = tape}).out, convert(decoding(plain()), tape));
  EXPECT_EQ(run({.input = bytes}).out, convert(listing(plain(), 8, 1), bytes));
  EXPECT_EQ(run({.args = {"3", "2"}, .input = bytes}).out, convert(listing(plain(), 3, 2), bytes));

  const std::string small = bytes.substr(0, 4000);
  EXPECT_EQ(run({.args = {"-f"}, .input = small, .piece = 7}).out,
            convert(encoding(plain()), small));
  EXPECT_EQ(run({.args = {"-a"}, .input = small, .piece = 5}).out,
            convert(decoding(plain()), small));
  EXPECT_EQ(run({.args = {"1", "0"}, .input = small, .piece = 2}).out,
            convert(listing(plain(), 1, 0), small));
}

// Descriptors left non-blocking: the input is not there yet when the
// program first reads, and the output pipe fills before anyone reads it.
// The program waits for both rather than failing.
TEST(ProgramStreams, NonBlockingPipesAreWaitedOn) {
  const std::string text(1 << 20, 'a');
  const Outcome outcome = run({.args = {"-f"},
                               .input = text,
                               .nonblocking = true,
                               .input_delay = std::chrono::milliseconds(100),
                               .output_delay = std::chrono::milliseconds(200)});
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(outcome.out == std::string(1 << 20, '\x31') + "\x0B") << outcome.out.size();
}

// The kernel that a process of the library takes, as tools/kernels.cpp
// prints it: the one TAPEWISE_KERNEL names, where this processor runs it;
// else, the variable unset, empty or naming no kernel here, the best.
TEST(ProgramKernel, TheVariableNamesIt) {
  const std::span<const Kernel* const> supported = supported_kernels();
  const std::string best(supported.front()->name);
  struct Row {
    const char* variable;
    std::string chosen;
  };
  std::vector<Row> rows = {{nullptr, best}, {"", best}, {"no-such-kernel", best}};
  for (const Kernel* kernel : supported)
    rows.push_back({kernel->name.data(), std::string(kernel->name)});
  for (const Row& row : rows) {
    const Outcome outcome =
        run({.program = TAPEWISE_KERNELS_TOOL, .kernel = row.variable, .args = {"--chosen"}});
    EXPECT_EQ(outcome.out, row.chosen + "\n")
        << "TAPEWISE_KERNEL=" << (row.variable == nullptr ? "(unset)" : row.variable);
    EXPECT_EQ(outcome.status, 0);
  }
}

}  // namespace
}  // namespace tapewise

#endif  // __EMSCRIPTEN__
