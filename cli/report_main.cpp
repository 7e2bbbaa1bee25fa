// tapewise-report: what a tape holds, and whether it is whole.
//
//   tapewise-report [--text | --program] [--memory | --disassemble | --source]
//                   [--field N] [FILE]
//   tapewise-report --json [--text | --program] [--field N] [FILE]...
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command.h"
#include "tapewise/octal.h"
#include "tapewise/program_source.h"
#include "tapewise/program_tape.h"
#include "tapewise/tape_report.h"
#include "tapewise/tapewise.h"

namespace {

using namespace tapewise;
using namespace tapewise::command;

// Judges what one tape image holds and prints it as "key: value" lines, or prints the memory that
// a program tape loads. main turns the options into a Choice, reads the first 64 KiB as the head,
// and takes the tape's kind from the options or from that head. It then passes the head and the
// still open Input to one of three report functions. Each must use the head first and drain the
// rest with read_rest, because the head's frames have already left the descriptor. They share one
// Output, and their return value is the exit status.
constexpr std::string_view kName = "tapewise-report";

constexpr std::string_view kHelp =
    "Usage: tapewise-report [OPTION]... [FILE]\n"
    "Say what a PDP-1 paper-tape image holds, and whether it is intact: a FIO-DEC\n"
    "text tape (what became of its frames, and where frames are dropped), a program\n"
    "tape (its read-in part, its blocks, where it starts, and every fault), or\n"
    "neither. The kind is judged past any blank leader, from the first 64 KiB with\n"
    "holes; a damaged tape is named so, with how sure the judgement is and which\n"
    "option reads it otherwise.\n"
    "With no FILE, or when FILE is -, read standard input. Several FILEs are\n"
    "reported only with --json.\n"
    "\n"
    "  --text          read the tape as FIO-DEC text, whatever it looks like\n"
    "  --program       read the tape as a program, whatever it looks like\n"
    "  --memory        print the memory the program tape loads instead, a line\n"
    "                  for each address loaded: address, tab, the word in octal\n"
    "  --disassemble   the same, each word as an instruction\n"
    "  --source        print the program as PDP-1 MACRO source instead, which\n"
    "                  tapewise-asm assembles into a tape that loads the same\n"
    "                  words and starts at the same address\n"
    "  --field N       load into field N (0 to 17 octal, or its first address,\n"
    "                  10000 to 170000 octal)\n"
    "  --json          the report as JSON instead, an object on a line for each\n"
    "                  FILE, in order, with the hashes of its bytes and of the\n"
    "                  memory its program loads, and how the simulator loads it\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Exit status: 0 if the tape is intact (or blank, or empty), 1 if it is damaged,\n"
    "ASCII text, or neither text nor a program, 2 if the command line is wrong,\n"
    "FILE cannot be read or the report cannot be written; with --json, the worst\n"
    "of the FILEs'.\n"
    "\n"
    "See tapewise-report(1).\n";

constexpr std::array<KnownOption, 9> kOptions{{
    {.name = "text"},
    {.name = "program"},
    {.name = "memory"},
    {.name = "disassemble"},
    {.name = "source"},
    {.name = "field", .takes_value = true},
    {.name = "json"},
    {.name = "help"},
    {.name = "version"},
}};

enum class Show { kReport, kMemory, kDisassembly, kSource };

struct Choice {
  std::optional<TapeKind> kind;  // --text or --program
  Show show = Show::kReport;
  unsigned field = 0;
  bool json = false;
};

// The tape's start: the blank frames before its first hole, counted and
// not kept, however many, and the frames from there that its kind is
// judged from.
struct TapeStart {
  std::uint64_t leader = 0;
  std::vector<unsigned char> frames;
  bool whole = false;  // the input ended inside it

  std::string_view view() const {
    return {reinterpret_cast<const char*>(frames.data()), frames.size()};
  }

  // The leader's blank frames, then the frames, to feed, as they came.
  template <class Feed>
  void replay(Feed feed) const {
    static constexpr std::array<unsigned char, 4096> kBlank{};
    for (std::uint64_t left = leader; left > 0;) {
      const std::size_t size =
          static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlank.size()));
      feed(std::span<const unsigned char>(kBlank.data(), size));
      left -= size;
    }
    if (!frames.empty()) feed(std::span<const unsigned char>(frames));
  }
};

// Reads what is left of the input, giving each piece to feed. Returns false
// after a read error, which it reports.
template <class Feed>
bool read_rest(const Input& input, Feed feed) {
  // One buffer serves all the reads, so a piece is good only until feed returns; feed must use or
  // copy it by then.
  std::array<unsigned char, kReadSize> buffer;
  for (;;) {
    const long n = read_some(input.fd(), buffer);
    if (n < 0) {
      say(kName, input.shown() + ": " + std::strerror(errno));
      return false;
    }
    // The buffer is never empty, so 0 can only mean the end of the input.
    if (n == 0) return true;
    feed(std::span<const unsigned char>(buffer.data(), static_cast<std::size_t>(n)));
  }
}

// Reads the tape's start. Returns false after a read error, which it
// reports.
bool read_start(const Input& input, TapeStart& start) {
  std::array<unsigned char, kReadSize> buffer;
  while (start.frames.size() < kJudgedFrames) {
    const long n = read_some(input.fd(), buffer);
    if (n < 0) {
      say(kName, input.shown() + ": " + std::strerror(errno));
      return false;
    }
    if (n == 0) {
      start.whole = true;
      return true;
    }
    auto piece = std::span<const unsigned char>(buffer.data(), static_cast<std::size_t>(n));
    if (start.frames.empty()) {
      const auto hole =
          std::find_if(piece.begin(), piece.end(), [](unsigned char frame) { return frame != 0; });
      const auto blank = static_cast<std::size_t>(hole - piece.begin());
      start.leader += blank;
      piece = piece.subspan(blank);
    }
    start.frames.insert(start.frames.end(), piece.begin(), piece.end());
  }
  return true;
}

// The one line for --memory or --disassemble on a tape that loads no word:
// a program that only starts, or what the tape looks like, where that is
// why, or else where to find its faults.
void say_loads_nothing(const Input& input, const TapeStart& tape,
                       std::optional<std::uint32_t> intact_start) {
  if (intact_start) {
    say(kName, input.shown() + ": loads no word, only starts at " + octal(*intact_start));
    return;
  }
  const TapeJudgement judgement = judge_tape(tape.view(), tape.whole, tape.leader);
  std::string why;
  switch (judgement.kind) {
    case TapeKind::kText:
    case TapeKind::kDamagedText: why = "not a program tape, it looks like " + judgement.what; break;
    case TapeKind::kBlank:
    case TapeKind::kEmpty:
    case TapeKind::kAscii: why = "not a program tape, it is " + judgement.what; break;
    case TapeKind::kOther: {
      // What it looks like, without the "neither ..." that --program makes moot.
      const std::string_view what = judgement.what;
      why = "not a program tape, it looks like " + std::string(what.substr(what.find(": ") + 2));
      break;
    }
    case TapeKind::kProgram:
    case TapeKind::kDamagedProgram:
      why = "a damaged program tape, whose faults the report without this option tells";
      break;
  }
  say(kName, input.shown() + ": loads no word: " + why);
}

// The memory the program tape loads, for --memory and --disassemble.
int report_memory(const Input& input, const TapeStart& tape, const Choice& choice, Output& out) {
  ProgramListener quiet;
  ProgramReader reader(quiet, choice.field);
  const auto feed = [&](std::span<const unsigned char> piece) {
    reader.write(piece.data(), piece.size());
  };
  tape.replay(feed);
  if (!read_rest(input, feed)) return kExitTrouble;
  reader.close();
  const std::optional<std::uint32_t> start = reader.start();
  const bool intact = reader.counts().faults == 0 && start.has_value();
  if (reader.counts().loaded_words == 0) {
    // Nothing to print, which alone would say nothing of why.
    say_loads_nothing(input, tape, intact ? start : std::nullopt);
  } else {
    // As the simulator's "examine" and "examine -m" show each address.
    out.put(memory_lines(reader.memory(), choice.show == Show::kMemory
                                              ? MemoryLines::kWords
                                              : MemoryLines::kInstructions));
  }
  if (!out.flush()) return write_error(kName, out.error());
  return intact ? 0 : 1;
}

// The program as MACRO source: the whole tape is read before the first
// line can be written, since a name is written where a later word refers
// to it.
int report_source(const Input& input, const TapeStart& tape, const Choice& choice, Output& out) {
  ProgramSourceReader reader(input.shown(), choice.field);
  const auto feed = [&](std::span<const unsigned char> piece) {
    reader.write(piece.data(), piece.size());
  };
  tape.replay(feed);
  if (!read_rest(input, feed)) return kExitTrouble;
  reader.close();
  if (reader.program_words() == 0) {
    // A source of no words would say nothing of why.
    say_loads_nothing(input, tape, reader.intact() ? reader.start() : std::nullopt);
  } else {
    out.put(reader.source());
  }
  if (!out.flush()) return write_error(kName, out.error());
  return reader.intact() ? 0 : 1;
}

// The report's lines, written as the reporter tells of them.
class LinesOut final : public TapeReportLines {
 public:
  explicit LinesOut(Output& out) : out_(out) {}
  void line(std::string_view line) override {
    out_.put(line);
    out_.put('\n');
  }

 private:
  Output& out_;
};

class PiecesOut final : public JsonPieces {
 public:
  explicit PiecesOut(Output& out) : out_(out) {}
  void put(std::string_view piece) override { out_.put(piece); }

 private:
  Output& out_;
};

TapeReportOptions report_options(const Choice& choice) {
  TapeReportOptions options;
  options.read_as = choice.kind;
  options.field = choice.field;
  return options;
}

// Reads the whole input into the reporter. Returns false after a read
// error, which it reports.
bool read_into(const Input& input, TapeReporter& reporter) {
  return read_rest(input, [&](std::span<const unsigned char> piece) {
    reporter.write(piece.data(), piece.size());
  });
}

// The report, a line at a time as the tape is read, in constant memory:
// the parts and faults are not kept.
int report(const Input& input, const Choice& choice, Output& out) {
  LinesOut lines(out);
  TapeReportOptions options = report_options(choice);
  options.keep_parts_and_faults = false;
  options.hashes = false;
  TapeReporter reporter(options, &lines);
  if (!read_into(input, reporter)) return kExitTrouble;
  reporter.close();
  if (!out.flush()) return write_error(kName, out.error());
  return reporter.report().good ? 0 : 1;
}

// A JSON object for each file, in order, one a line; a file that cannot be
// read gets one that says why, and the rest are read all the same. The
// status is the worst of the files'.
int report_json(const std::vector<std::string_view>& operands, const Choice& choice) {
  static constexpr std::array<std::string_view, 1> kStandardInput = {"-"};
  const std::span<const std::string_view> files =
      operands.empty() ? std::span<const std::string_view>(kStandardInput)
                       : std::span<const std::string_view>(operands);
  Output out;
  // A tape of many faults makes an object hundreds of MB long: it goes out
  // as it is written.
  PiecesOut pieces(out);
  int status = 0;
  for (const std::string_view file : files) {
    const Input input(file);
    if (input.open_error() != 0) {
      const std::string error = std::strerror(input.open_error());
      say(kName, input.shown() + ": " + error);
      out.put(tape_error_json(file, error));
      status = kExitTrouble;
    } else {
      TapeReporter reporter(report_options(choice));
      // read_rest() says why on standard error; errno is still its reason.
      if (read_into(input, reporter)) {
        reporter.close();
        tape_report_json(reporter.report(), file, pieces);
        if (!reporter.report().good) status = std::max(status, 1);
      } else {
        out.put(tape_error_json(file, std::strerror(errno)));
        status = kExitTrouble;
      }
    }
    out.put('\n');
  }
  if (!out.flush()) return write_error(kName, out.error());
  return status;
}

// The options that print something else than the report, by the order of
// Show.
constexpr std::array<std::string_view, 3> kShowOptions = {"memory", "disassemble", "source"};

std::string_view show_option(Show show) { return kShowOptions[static_cast<std::size_t>(show) - 1]; }

std::optional<Show> shown_by(std::string_view option) {
  for (std::size_t i = 0; i < kShowOptions.size(); ++i) {
    if (kShowOptions[i] == option) return static_cast<Show>(i + 1);
  }
  return std::nullopt;
}

// One option of the report's: a usage error's status, or nothing.
std::optional<int> take(const GivenOption& option, Choice& choice) {
  if (option.name == "text" || option.name == "program") {
    const TapeKind kind = option.name == "text" ? TapeKind::kText : TapeKind::kProgram;
    if (choice.kind && *choice.kind != kind) {
      return usage_error(kName, "--text and --program exclude each other");
    }
    choice.kind = kind;
  } else if (const auto show = shown_by(option.name)) {
    if (choice.show != Show::kReport && choice.show != *show) {
      const auto [first, second] = std::minmax(choice.show, *show);
      return usage_error(kName, "--" + std::string(show_option(first)) + " and --" +
                                    std::string(show_option(second)) + " exclude each other");
    }
    choice.show = *show;
  } else if (option.name == "json") {
    choice.json = true;
  } else if (option.name == "field") {
    const auto field = parse_field(option.value);
    if (!field) {
      return usage_error(kName, "invalid field '" + std::string(option.value) +
                                    "': give 0 to 17, or 10000 to 170000 by 10000, in octal");
    }
    choice.field = *field;
  }
  return std::nullopt;
}

// The choices the command line makes; the exit status when it ends the run
// (--help, --version, a usage error).
std::optional<int> choose(const CommandLine& command, Choice& choice) {
  if (const auto status = answer_help_or_version(command.options, kName, kHelp)) return status;
  for (const GivenOption& option : command.options) {
    if (const auto status = take(option, choice)) return status;
  }
  if (choice.show != Show::kReport) {
    if (choice.kind == TapeKind::kText) {
      return usage_error(kName, "--" + std::string(show_option(choice.show)) +
                                    " reads a program: it cannot go with --text");
    }
    if (choice.json) {
      return usage_error(
          kName, "--json and --" + std::string(show_option(choice.show)) + " exclude each other");
    }
    choice.kind = TapeKind::kProgram;
  }
  // Several tapes are reported only as JSON, an object each.
  if (command.operands.size() > 1 && !choice.json) {
    return usage_error(kName, "extra operand '" + std::string(command.operands[1]) + "'");
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine command;
  if (const auto problem = parse_command_line(argc, argv, kOptions, command)) {
    return usage_error(kName, *problem);
  }
  Choice choice;
  if (const auto status = choose(command, choice)) return *status;
  if (choice.json) return report_json(command.operands, choice);

  const Input input(command.operands.empty() ? "-" : command.operands[0]);
  if (input.open_error() != 0) {
    say(kName, input.shown() + ": " + std::strerror(input.open_error()));
    return kExitTrouble;
  }
  Output out;
  if (choice.show == Show::kReport) return report(input, choice, out);
  TapeStart tape;
  if (!read_start(input, tape)) return kExitTrouble;
  if (choice.show == Show::kSource) return report_source(input, tape, choice, out);
  return report_memory(input, tape, choice, out);
}
