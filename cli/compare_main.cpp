// tapewise-compare: whether two tapes are the same program, or the same
// text, or the same frames, and what differs.
//
//   tapewise-compare [-s] [--text | --program] [--field N] A B
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "command.h"
#include "tapewise/tape_comparison.h"

namespace {

using namespace tapewise;
using namespace tapewise::command;

constexpr std::string_view kName = "tapewise-compare";

constexpr std::string_view kHelp =
    "Usage: tapewise-compare [OPTION]... A B\n"
    "Compare two PDP-1 paper-tape images, and say what differs. Two program tapes\n"
    "are compared by the program they load and where it starts, however they are\n"
    "punched: each address whose word differs, with both words in octal and as\n"
    "instructions, the addresses only one loads, and the faults of a damaged tape.\n"
    "The loader a read-in part loads to read the blocks is left out. Two FIO-DEC\n"
    "text tapes are compared by their texts, in a unified diff. Any other two are\n"
    "compared frame by frame: the first 20 frames that differ, counted from 0.\n"
    "One of A and B may be -, for standard input.\n"
    "\n"
    "  -s, --quiet, --silent  print nothing; the exit status says\n"
    "      --text             read both tapes as FIO-DEC text\n"
    "      --program          read both tapes as programs\n"
    "      --field N          load both programs into field N (0 to 17 octal, or\n"
    "                         its first address, 10000 to 170000 octal)\n"
    "      --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "Exit status: 0 if the tapes are the same, 1 if they differ, 2 if the command\n"
    "line is wrong, a tape cannot be read or the output cannot be written.\n"
    "\n"
    "See tapewise-compare(1).\n";

// No two names share a first letter, so "--q" or "--t" is already enough. The letter s belongs to
// quiet alone; silent is a separate entry that take treats the same way.
constexpr std::array<KnownOption, 7> kOptions{{
    {.name = "quiet", .letter = 's'},
    {.name = "silent"},
    {.name = "text"},
    {.name = "program"},
    {.name = "field", .takes_value = true},
    {.name = "help"},
    {.name = "version"},
}};

struct Choice {
  bool quiet = false;
  ComparisonOptions options;
};

// One option: a usage error's status, or nothing.
std::optional<int> take(const GivenOption& option, Choice& choice) {
  // Both spellings end in one flag, so nothing after this needs to know which was given.
  if (option.name == "quiet" || option.name == "silent") {
    choice.quiet = true;
  } else if (option.name == "text" || option.name == "program") {
    const ComparedAs read_as = option.name == "text" ? ComparedAs::kTexts : ComparedAs::kPrograms;
    // kJudged means that neither option has been seen yet. "--text --text" passes, while "--text
    // --program" fails in either order.
    if (choice.options.read_as != ComparedAs::kJudged && choice.options.read_as != read_as) {
      return usage_error(kName, "--text and --program exclude each other");
    }
    choice.options.read_as = read_as;
  } else if (option.name == "field") {
    const auto field = parse_field(option.value);
    if (!field) {
      return usage_error(kName, "invalid field '" + std::string(option.value) +
                                    "': give 0 to 17, or 10000 to 170000 by 10000, in octal");
    }
    // A repeated --field replaces the earlier one, though each value given must be valid.
    choice.options.field = *field;
  }
  return std::nullopt;
}

// Help and version come before the checks of values and operands, so "--field 99 --help" shows the
// help although 99 is no octal number. An unknown option still ends the run earlier, in
// parse_command_line.
std::optional<int> choose(const CommandLine& command, Choice& choice) {
  if (const auto status = answer_help_or_version(command.options, kName, kHelp)) return status;
  for (const GivenOption& option : command.options) {
    if (const auto status = take(option, choice)) return status;
  }
  if (command.operands.size() < 2) {
    // operands[0] is read only in the branch where one operand exists.
    return usage_error(kName, command.operands.empty()
                                  ? "missing operands: give two tapes, A and B"
                                  : "missing operand after '" + std::string(command.operands[0]) +
                                        "': give two tapes, A and B");
  }
  if (command.operands.size() > 2) {
    return usage_error(kName, "extra operand '" + std::string(command.operands[2]) + "'");
  }
  // Both would read the same descriptor: the first read would use up the input and leave the
  // second tape empty.
  if (command.operands[0] == "-" && command.operands[1] == "-") {
    return usage_error(kName, "only one of A and B can be standard input");
  }
  return std::nullopt;
}

// The tape read whole into tape; false after a message where it cannot be.
bool read_tape(const Input& input, std::string& tape) {
  // Input's constructor only records a failed open, so it is reported here, before any read from a
  // descriptor of -1.
  if (input.open_error() != 0) {
    say(kName, input.shown() + ": " + std::strerror(input.open_error()));
    return false;
  }
  std::array<unsigned char, kReadSize> buffer;
  for (;;) {
    const long n = input.read_full(buffer);
    if (n < 0) {
      say(kName, input.shown() + ": " + std::strerror(errno));
      return false;
    }
    tape.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n));
    // read_full stops short only at the end of the input. A tape of exactly kReadSize bytes fills
    // the buffer once, and a second round, which gets 0 bytes, ends the loop.
    if (static_cast<std::size_t>(n) < buffer.size()) return true;
  }
}

}  // namespace

// Settles the command line first, then reads both tapes whole, since compare_tapes takes them
// complete. Every usage error returns before a file is opened.
int main(int argc, char** argv) {
  CommandLine command;
  if (const auto problem = parse_command_line(argc, argv, kOptions, command)) {
    return usage_error(kName, *problem);
  }
  Choice choice;
  // A status here may be 0, after --help or --version; it ends the run just as an error does.
  if (const auto status = choose(command, choice)) return *status;

  const Input input_a(command.operands[0]);
  const Input input_b(command.operands[1]);
  std::string tape_a;
  std::string tape_b;
  // Stops at the first tape that fails, so if neither can be read only A gets a message.
  if (!read_tape(input_a, tape_a) || !read_tape(input_b, tape_b)) return kExitTrouble;

  const TapeComparison comparison = compare_tapes(tape_a, tape_b, choice.options);
  const int status = comparison.same ? 0 : 1;
  // Quiet drops the description alone; messages about a wrong command line or an unreadable tape
  // have already gone to standard error.
  if (choice.quiet) return status;
  Output out;
  out.put(describe(comparison, input_a.shown(), input_b.shown()));
  // A failed write replaces the result with kExitTrouble, so a script can't take a lost
  // description for a plain 0 or 1.
  if (!out.flush()) return write_error(kName, out.error());
  return status;
}
