// tapewise-report: what a tape holds, and whether it is whole.
//
//   tapewise-report [--text | --program] [--memory | --disassemble | --source]
//                   [--field N] [FILE]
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
#include "tapewise/frame_reader.h"
#include "tapewise/names.h"
#include "tapewise/octal.h"
#include "tapewise/program_source.h"
#include "tapewise/program_tape.h"
#include "tapewise/tapewise.h"

namespace {

using namespace tapewise;
using namespace tapewise::command;

constexpr std::string_view kName = "tapewise-report";

constexpr std::string_view kHelp =
    "Usage: tapewise-report [OPTION]... [FILE]\n"
    "Say what a PDP-1 paper-tape image holds, and whether it is intact: a FIO-DEC\n"
    "text tape (what became of its frames, and where frames are dropped), a program\n"
    "tape (its read-in part, its blocks, where it starts, and every fault), or\n"
    "neither. The kind is judged past any blank leader, from the first 64 KiB with\n"
    "holes; a damaged tape is named so, with how sure the judgement is and which\n"
    "option reads it otherwise.\n"
    "With no FILE, or when FILE is -, read standard input.\n"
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
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Exit status: 0 if the tape is intact (or blank, or empty), 1 if it is damaged,\n"
    "ASCII text, or neither text nor a program, 2 if the command line is wrong,\n"
    "FILE cannot be read or the report cannot be written.\n"
    "\n"
    "See tapewise-report(1).\n";

constexpr std::array<KnownOption, 8> kOptions{{
    {.name = "text"},
    {.name = "program"},
    {.name = "memory"},
    {.name = "disassemble"},
    {.name = "source"},
    {.name = "field", .takes_value = true},
    {.name = "help"},
    {.name = "version"},
}};

enum class Show { kReport, kMemory, kDisassembly, kSource };

struct Choice {
  std::optional<TapeKind> kind;  // --text or --program
  std::string_view kind_option;
  Show show = Show::kReport;
  unsigned field = 0;
};

void line(Output& out, std::string_view key, std::string_view value) {
  std::string text;
  text.append(key).append(": ").append(value).push_back('\n');
  out.put(text);
}

void count_line(Output& out, std::string_view key, std::uint64_t value) {
  line(out, key, std::to_string(value));
}

// A line for each count, by the count's own name.
template <class Counts>
void count_lines(Output& out, const Counts& counts) {
  for (const auto& field : count_fields<Counts>())
    count_line(out, field.name, counts.*field.member);
}

constexpr std::string_view kNumbers =
    "decimal; addresses, words and checksums in octal; frames count from 0";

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
  std::array<unsigned char, kReadSize> buffer;
  for (;;) {
    const long n = read_some(input.fd(), buffer);
    if (n < 0) {
      say(kName, input.shown() + ": " + std::strerror(errno));
      return false;
    }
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

// A FIO-DEC text tape: its leader (and any title in it), its text and
// what follows the closing frame, what became of the text's frames, and
// the first frames of each kind of trouble, by their places.
class TextReport {
 public:
  void feed(std::span<const unsigned char> frames) { reader_.write(frames.data(), frames.size()); }

  // Returns whether the tape is intact.
  bool print(Output& out) {
    reader_.close();
    const TextTapeCounts counts = reader_.counts();
    line(out, "leader", leader(counts));
    line(out, "text", text(counts));
    count_lines(out, counts);
    for (const Trouble& trouble : kTroubles) {
      const std::vector<std::uint64_t> frames = reader_.first_frames(trouble.meaning);
      for (const std::uint64_t frame : frames) count_line(out, trouble.one, frame);
      const std::uint64_t total = counts.*trouble.count;
      if (total > frames.size()) count_line(out, trouble.more, total - frames.size());
    }
    const bool intact = reader_.intact();
    line(out, "result", intact ? "intact" : reader_.has_closing_frame() ? "damaged" : "cut short");
    return intact;
  }

 private:
  struct Trouble {
    std::uint64_t TextTapeCounts::*count;
    TextMeaning meaning;    // what the frames it counts are
    std::string_view one;   // the key of a line that gives a frame
    std::string_view more;  // the key of the line that counts the rest
  };
  static constexpr std::array<Trouble, 4> kTroubles{{
      {&TextTapeCounts::bad_parity_frames, TextMeaning::kBadParity, "bad_parity_frame",
       "bad_parity_frames_more"},
      {&TextTapeCounts::bit6_frames, TextMeaning::kBit6, "bit6_frame", "bit6_frames_more"},
      {&TextTapeCounts::no_character_frames, TextMeaning::kNoCharacter, "no_character_frame",
       "no_character_frames_more"},
      {&TextTapeCounts::after_closing_frames, TextMeaning::kAfterClosing, "after_closing_frame",
       "after_closing_frames_more"},
  }};

  static std::string frames(std::uint64_t first, std::uint64_t end) {
    return "frames " + std::to_string(first) + "-" + std::to_string(end - 1);
  }

  std::string leader(const TextTapeCounts& counts) const {
    if (counts.leader_frames == 0) return "none";
    std::string text = frames(0, counts.leader_frames);
    const TextTitle title = reader_.title();
    if (!title.empty())
      text += ", a title punched as a picture in " + frames(title.first, title.end);
    return text;
  }

  std::string text(const TextTapeCounts& counts) const {
    std::string text = counts.text_frames == 0 ? std::string("none")
                                               : frames(counts.leader_frames,
                                                        counts.leader_frames + counts.text_frames);
    if (reader_.has_closing_frame()) {
      text += ", closing frame " + std::to_string(reader_.closing_frame());
    } else {
      text += ", cut short: no closing frame";
    }
    return text;
  }

  TextTapeReader reader_;
};

// A program tape's parts and faults, a line each as the reader finds them.
class PartPrinter final : public ProgramListener {
 public:
  PartPrinter(Output& out, bool quiet) : out_(out), quiet_(quiet) {}

  void part(const ProgramPart& part) override {
    another_program_ = another_program_ || part.program > 0;
    if (part.kind == PartKind::kReadIn) {
      loader_jump_ = part.jump;
      loader_read_on_ = false;
    } else {
      loader_read_on_ = true;
    }
    if (quiet_) return;
    std::string text;
    // The parts of another program that the tape goes on with are named
    // as its own.
    if (part.program > 0) text = "program " + std::to_string(part.program + 1) + ", ";
    if (part.kind == PartKind::kReadIn) {
      text += "read-in: ";
    } else {
      text += "block " + std::to_string(part.number) + ": ";
    }
    text += "frames " + std::to_string(part.first_frame) + "-" +
            std::to_string(part.end_frame > part.first_frame ? part.end_frame - 1 : part.end_frame);
    text += ", " + std::to_string(part.words) + (part.words == 1 ? " word" : " words");
    if (part.words > 0 && part.first_address == part.last_address) {
      text += ", address " + octal(part.first_address);
    } else if (part.words > 0) {
      text += ", addresses " + octal(part.first_address) + "-" + octal(part.last_address);
    }
    if (part.kind == PartKind::kBlock && part.complete) {
      text += ", checksum " + octal(part.checksum_punched, kWordDigits) + " punched, " +
              octal(part.checksum_computed, kWordDigits) + " computed";
    }
    if (part.jump) text += ", jmp " + octal(*part.jump);
    if (!part.complete) text += ", cut short";
    text += '\n';
    out_.put(text);
  }

  void fault(const ProgramFault& fault) override {
    last_fault_ = fault;
    if (!quiet_) line(out_, "fault", describe(fault));
  }

  // Whether a jmp is the last read-in part's, which blocks followed: the
  // jmp that starts the loader.
  bool starts_loader(std::uint32_t jump) const { return loader_read_on_ && loader_jump_ == jump; }
  bool another_program() const { return another_program_; }
  // Whether the last fault is a frame doubled in the jmp that, taken out,
  // reads as jumping to start.
  bool jmp_doubled(std::uint32_t start) const {
    return last_fault_ && last_fault_->kind == FaultKind::kFrameDoubled &&
           (last_fault_->word & 0770000) == 0600000 &&
           (start & 07777) == (last_fault_->word & 07777);
  }

 private:
  Output& out_;
  bool quiet_;
  std::optional<std::uint32_t> loader_jump_;
  bool loader_read_on_ = false;
  bool another_program_ = false;
  std::optional<ProgramFault> last_fault_;
};

// Where the program starts, as far as the tape says.
std::string start_text(const ProgramReader& reader, const PartPrinter& printer) {
  if (const auto known = reader.known_start()) return octal(*known);
  const auto last = reader.start();
  if (!last) return "none: no jmp starts the program";
  if (printer.jmp_doubled(*last))
    return "unknown: a frame of the program's jmp seems doubled; taken out, the jmp reads " +
           octal(*last);
  std::string text =
      "unknown: the tape ends before the program's jmp; the last jmp read, " + octal(*last) + ",";
  if (printer.starts_loader(*last)) {
    text += " starts its loader";
  } else {
    text += printer.another_program() ? " is another program's" : " is among words passed over";
  }
  return text;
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

// The frames put in or taken out are counted only on a tape where a word
// went out of step.
void program_count_lines(Output& out, const ProgramCounts& counts) {
  for (const auto& field : count_fields<ProgramCounts>()) {
    const bool slips = field.member == &ProgramCounts::missing_frames ||
                       field.member == &ProgramCounts::stray_frames;
    if (!slips || counts.*field.member > 0) count_line(out, field.name, counts.*field.member);
  }
}

int report_program(const Input& input, const TapeStart& tape, const Choice& choice, Output& out) {
  PartPrinter printer(out, choice.show != Show::kReport);
  ProgramReader reader(printer, choice.field);
  if (choice.show == Show::kReport) {
    const std::uint32_t base = reader.memory().base();
    line(out, "field", octal(base) + "-" + octal(base + kAddressMask));
  }
  const auto feed = [&](std::span<const unsigned char> piece) {
    reader.write(piece.data(), piece.size());
  };
  tape.replay(feed);
  if (!read_rest(input, feed)) return kExitTrouble;
  reader.close();
  const ProgramCounts counts = reader.counts();
  const std::optional<std::uint32_t> start = reader.start();
  const bool intact = counts.faults == 0 && start.has_value();
  if (choice.show == Show::kReport) {
    line(out, "start", start_text(reader, printer));
    program_count_lines(out, counts);
    line(out, "result", intact ? "intact" : "damaged");
  } else if (counts.loaded_words == 0) {
    // Nothing to print, which alone would say nothing of why.
    say_loads_nothing(input, tape, intact ? start : std::nullopt);
  } else {
    // As the simulator's "examine" and "examine -m" show each address.
    const ProgramMemory& memory = reader.memory();
    for (std::uint32_t address = 0; address < kFieldWords; ++address) {
      if (!memory.loaded(address)) continue;
      const std::uint32_t word = memory.word(address);
      std::string text = octal(memory.base() + address) + ":\t";
      text += choice.show == Show::kMemory ? octal(word, kWordDigits)
                                           : instruction(word, memory.base() + address);
      text += '\n';
      out.put(text);
    }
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

int report_text(const Input& input, const TapeStart& tape, Output& out) {
  TextReport report;
  const auto feed = [&](std::span<const unsigned char> piece) { report.feed(piece); };
  tape.replay(feed);
  if (!read_rest(input, feed)) return kExitTrouble;
  const bool intact = report.print(out);
  if (!out.flush()) return write_error(kName, out.error());
  return intact ? 0 : 1;
}

// Blank, empty, ASCII text, or neither text nor a program: the kind and the
// length.
int report_other(const Input& input, const TapeStart& tape, TapeKind kind, Output& out) {
  std::uint64_t frames = tape.leader + tape.frames.size();
  if (!read_rest(input, [&](std::span<const unsigned char> piece) { frames += piece.size(); })) {
    return kExitTrouble;
  }
  count_line(out, "input_frames", frames);
  if (!out.flush()) return write_error(kName, out.error());
  return kind == TapeKind::kBlank || kind == TapeKind::kEmpty ? 0 : 1;
}

// A judgement that a tape is intact, blank or empty, and sure of it, goes
// without saying; any other says how sure it is and what reads the tape
// otherwise.
bool says_more(const TapeJudgement& judgement) {
  switch (judgement.kind) {
    case TapeKind::kProgram:
    case TapeKind::kText:
    case TapeKind::kBlank:
    case TapeKind::kEmpty: return judgement.certainty != Certainty::kSure;
    default: return true;
  }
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
    choice.kind_option = option.name;
  } else if (const auto show = shown_by(option.name)) {
    if (choice.show != Show::kReport && choice.show != *show) {
      const auto [first, second] = std::minmax(choice.show, *show);
      return usage_error(kName, "--" + std::string(show_option(first)) + " and --" +
                                    std::string(show_option(second)) + " exclude each other");
    }
    choice.show = *show;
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
    choice.kind = TapeKind::kProgram;
  }
  if (command.operands.size() > 1) {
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

  const Input input(command.operands.empty() ? "-" : command.operands[0]);
  if (input.open_error() != 0) {
    say(kName, input.shown() + ": " + std::strerror(input.open_error()));
    return kExitTrouble;
  }
  TapeStart tape;
  if (!read_start(input, tape)) return kExitTrouble;

  Output out;
  TapeKind kind = TapeKind::kOther;
  if (choice.kind) {
    kind = *choice.kind;
    if (choice.show == Show::kReport) {
      line(out, "tape",
           "read as " + std::string(describe(kind)) + ", as --" + std::string(choice.kind_option) +
               " asks");
    }
  } else {
    const TapeJudgement judgement = judge_tape(tape.view(), tape.whole, tape.leader);
    kind = judgement.reading();
    line(out, "tape", judgement.what);
    if (says_more(judgement)) line(out, "judged", describe(judgement));
  }
  if (choice.show == Show::kReport && (kind == TapeKind::kText || kind == TapeKind::kProgram)) {
    line(out, "numbers", kNumbers);
  }
  switch (kind) {
    case TapeKind::kText: return report_text(input, tape, out);
    case TapeKind::kProgram:
      if (choice.show == Show::kSource) return report_source(input, tape, choice, out);
      return report_program(input, tape, choice, out);
    default: return report_other(input, tape, kind, out);
  }
  return kExitTrouble;
}
