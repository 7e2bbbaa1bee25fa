// tapewise-merge: several reads of one paper tape merged into the best
// copy, with a line for every place where the reads disagree.
//
//   tapewise-merge [-o FILE] [--report FILE] [-q] READ READ...
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command.h"
#include "tapewise/tape_merge.h"

namespace {

using namespace tapewise;
using namespace tapewise::command;

constexpr std::string_view kName = "tapewise-merge";

constexpr std::string_view kHelp =
    "Usage: tapewise-merge [OPTION]... READ READ...\n"
    "Merge several reads of one paper tape into the best copy: where the reads\n"
    "disagree, take what most of them have; where two choices tie inside a block of\n"
    "a program tape, the one that makes the block's checksum right. A frame misread,\n"
    "lost or doubled in one read, leader and trailer of other lengths and the junk\n"
    "of a torn end are all found. One READ may be -, standard input.\n"
    "\n"
    "  -o, --output FILE   write the merged tape to FILE instead of standard output\n"
    "                      (- for standard output)\n"
    "      --report FILE   write the report to FILE instead of standard error (- for\n"
    "                      standard output, when the tape goes to a file)\n"
    "  -q, --quiet         report only the places left undecided\n"
    "      --help          show this help and exit\n"
    "      --version       show the version and exit\n"
    "\n"
    "The report has a line for each place where the reads disagree, reads counted\n"
    "from 1, such as\n"
    "  frame 1234: reads 1,3 have 0x9a, read 2 has 0x9b: took 0x9a (2 of 3)\n"
    "Where nothing tells two choices apart, read 1's is taken and the line ends\n"
    "(undecided: read 1's). The tape goes out whole or not at all: no FILE of -o\n"
    "is left half-written. Standard output that is a terminal gets no tape.\n"
    "\n"
    "Exit status: 0 if every place was decided, 1 if some place is undecided, 2 if\n"
    "the command line is wrong, fewer than two READs are given, a READ cannot be\n"
    "read, or the tape or the report cannot be written.\n"
    "\n"
    "See tapewise-merge(1).\n";

constexpr std::array<KnownOption, 5> kOptions{{
    {.name = "output", .takes_value = true, .letter = 'o'},
    {.name = "report", .takes_value = true},
    {.name = "quiet", .letter = 'q'},
    {.name = "help"},
    {.name = "version"},
}};

struct Choice {
  std::string_view output = "-";
  std::string_view report;  // empty: standard error
  bool quiet = false;
};

// The choices the command line makes; the exit status when it ends the run
// (--help, --version, a usage error).
std::optional<int> choose(const CommandLine& line, Choice& choice) {
  if (const auto status = answer_help_or_version(line.options, kName, kHelp)) return status;
  for (const GivenOption& option : line.options) {
    if (option.name == "output") choice.output = option.value;
    if (option.name == "report") {
      if (option.value.empty()) return usage_error(kName, "--report needs a file name");
      choice.report = option.value;
    }
    if (option.name == "quiet") choice.quiet = true;
  }
  if (choice.report == "-" && choice.output == "-") {
    return usage_error(kName, "--report - would share standard output with the tape: give -o FILE");
  }
  if (line.operands.size() < 2) {
    return usage_error(kName, line.operands.empty()
                                  ? "no reads to merge: give two or more"
                                  : "one read is nothing to merge: give two or more");
  }
  std::size_t stdin_reads = 0;
  for (const std::string_view operand : line.operands) stdin_reads += operand == "-" ? 1 : 0;
  if (stdin_reads > 1) return usage_error(kName, "standard input (-) can be only one of the reads");
  if (choice.output == "-" && ::isatty(STDOUT_FILENO) == 1) {
    say(kName,
        "standard output is a terminal, which a binary tape would only garble: "
        "redirect it, or give -o FILE");
    return kExitTrouble;
  }
  return std::nullopt;
}

// The file read whole; nothing after a message where it cannot be.
std::optional<std::string> read_whole(std::string_view name) {
  const Input input(name);
  if (input.open_error() != 0) {
    say(kName, input.shown() + ": " + std::strerror(input.open_error()));
    return std::nullopt;
  }
  std::string bytes;
  std::array<unsigned char, kReadSize> buffer;
  for (;;) {
    const long n = input.read_full(buffer);
    if (n < 0) {
      say(kName, input.shown() + ": " + std::strerror(errno));
      return std::nullopt;
    }
    bytes.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) < buffer.size()) return bytes;
  }
}

bool close_file(int fd) { return ::close(fd) == 0 || errno == EINTR; }

// The tape into a file of its own beside FILE, renamed over FILE once it is
// whole, so that FILE is the old one or the new one and never half of one.
bool write_tape_file(const std::string& path, std::string_view tape) {
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    say(kName, path + ": " + std::strerror(errno));
    return false;
  }
  // mkstemp makes the file for its owner alone; the tape is made as any
  // other file would be, for whom the umask lets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  Output out(fd);
  out.put(tape);
  const bool written = out.flush();
  const int write_errno = written ? 0 : out.error();
  const bool moded = ::fchmod(fd, 0666 & ~mask) == 0;
  const bool closed = close_file(fd);
  const int close_errno = errno;
  if (!written || !moded || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = !written ? write_errno : (!closed ? close_errno : errno);
    ::unlink(temporary.c_str());
    say(kName, path + ": write error: " + std::strerror(error));
    return false;
  }
  return true;
}

// A FILE that is no regular file, such as /dev/null or a pipe, is written
// straight into.
bool write_tape(std::string_view output, std::string_view tape) {
  const std::string path(output);
  struct stat status {};
  const bool special =
      output != "-" && ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
  if (output != "-" && !special) return write_tape_file(path, tape);
  int fd = STDOUT_FILENO;
  if (special) {
    do {
      fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      say(kName, path + ": " + std::strerror(errno));
      return false;
    }
  }
  Output out(fd);
  out.put(tape);
  const bool written = out.flush();
  if (special) close_file(fd);
  if (written) return true;
  write_error(kName, out.error());
  return false;
}

// The report's lines: every place, or with -q only those undecided, and a
// last line that says how many are.
std::string report_text(const MergedTape& merged, bool quiet) {
  std::string text;
  for (const MergePlace& place : merged.places) {
    if (quiet && place.decision != MergeDecision::kUndecided) continue;
    text += describe(place);
    text += '\n';
  }
  if (!merged.decided()) {
    text += std::string(kName) + ": " + std::to_string(merged.undecided) +
            (merged.undecided == 1 ? " place" : " places") +
            " undecided: read 1's frames taken there\n";
  }
  return text;
}

bool write_report(std::string_view report, std::string_view text) {
  if (report.empty()) {
    Output err(STDERR_FILENO);
    err.put(text);
    err.flush();
    return true;
  }
  return write_file(kName, report, text);
}

int run(const CommandLine& line, const Choice& choice) {
  std::vector<std::string> reads;
  for (const std::string_view operand : line.operands) {
    std::optional<std::string> read = read_whole(operand);
    if (!read) return kExitTrouble;
    reads.push_back(std::move(*read));
  }
  const std::vector<std::string_view> views(reads.begin(), reads.end());
  const MergedTape merged = merge_reads(views);
  if (!write_tape(choice.output, merged.tape)) return kExitTrouble;
  if (!write_report(choice.report, report_text(merged, choice.quiet))) return kExitTrouble;
  return merged.decided() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  if (const auto problem = parse_command_line(argc, argv, kOptions, line)) {
    return usage_error(kName, *problem);
  }
  Choice choice;
  if (const auto status = choose(line, choice)) return *status;
  return run(line, choice);
}
