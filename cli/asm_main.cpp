// tapewise-asm: PDP-1 MACRO source assembled into a paper tape that the
// PDP-1 loads by itself, or a memory listing punched back into one.
//
//   tapewise-asm [-o FILE] [--rim] [--listing FILE] [--symbols]
//                [--memory] [--start ADDRESS] [FILE]...
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command.h"
#include "tapewise/assembler.h"
#include "tapewise/loader_tape.h"
#include "tapewise/octal.h"
#include "tapewise/program_tape.h"

namespace {

using namespace tapewise;
using namespace tapewise::command;

// Carries the command line to the output in fixed steps: main parses it, choose settles it into
// one Choice and refuses options that would put two outputs on standard output, and run reads the
// sources, assembles them and writes the results. The Choice is complete before a source is opened
// and is only read from then on. The Assembly made in run is not changed either: the messages,
// listing, symbols and tape are each built from it in memory. An empty optional from take or
// choose means go on, but from parse_address or punch it means failure.
constexpr std::string_view kName = "tapewise-asm";

// The exit statuses and the promise that nothing is written after an error are kept by the order
// of the steps in run, so a change there may need one here.
constexpr std::string_view kHelp =
    "Usage: tapewise-asm [OPTION]... [FILE]...\n"
    "Assemble PDP-1 MACRO source into a paper-tape image that the PDP-1 loads by\n"
    "itself: leader, a read-in part that loads tapewise's loader, the program in\n"
    "loader blocks with checksums, and the jmp that starts it. The FILEs are read\n"
    "one after another as one source, as source tapes were fed.\n"
    "With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  -o, --output FILE   write the tape to FILE instead of standard output\n"
    "                      (- for standard output)\n"
    "      --rim           punch a read-in tape only: a dio and the word for each\n"
    "                      word, then jmp start (what the simulator's load takes)\n"
    "      --listing FILE  write the listing to FILE (- for standard output, when\n"
    "                      the tape goes to a file): for each line its location\n"
    "                      and word in octal, then the line as written\n"
    "      --symbols       print the tags, parameters and variables, sorted, with\n"
    "                      their values in octal, on standard output: instead\n"
    "                      of the tape, unless -o names a file for it\n"
    "      --memory        read memory as 'tapewise-report --memory' prints it\n"
    "                      (ADDRESS:<tab>WORD lines, octal) instead of source\n"
    "      --start ADDRESS where the program starts, in octal: needed with\n"
    "                      --memory; over the source's own start otherwise\n"
    "      --help          show this help and exit\n"
    "      --version       show the version and exit\n"
    "\n"
    "Errors in the source are reported as FILE:LINE:COLUMN: error: ..., all of\n"
    "them, and then nothing is written: no tape, no listing, and no FILE of -o is\n"
    "made or emptied. Warnings are reported, and the tape is written.\n"
    "Standard output that is a terminal gets no tape.\n"
    "\n"
    "Exit status: 0 if the tape was written, 1 if the source has errors or the\n"
    "program leaves no room for the loader, 2 if the command line is wrong, a FILE\n"
    "cannot be read, or the output cannot be written.\n"
    "\n"
    "See tapewise-asm(1).\n";

// A name added here also needs a branch in take, which passes over names it does not know without
// a message, and a new array size: with a size too large the spare entries would have empty names.
constexpr std::array<KnownOption, 8> kOptions{{
    {.name = "output", .takes_value = true, .letter = 'o'},
    {.name = "rim"},
    {.name = "listing", .takes_value = true},
    {.name = "symbols"},
    {.name = "memory"},
    {.name = "start", .takes_value = true},
    {.name = "help"},
    {.name = "version"},
}};

// Whether an optional is set matters apart from its value: with --symbols, no -o means no tape at
// all, while "-o -" asks for one on standard output. For start, 0 is a real address, so test that
// it is set, not that it is nonzero.
struct Choice {
  std::optional<std::string_view> output;   // -o
  std::optional<std::string_view> listing;  // --listing
  std::optional<std::uint32_t> start;       // --start
  bool rim = false;
  bool symbols = false;
  bool memory = false;
};

// An address of field 0 in octal.
std::optional<std::uint32_t> parse_address(std::string_view text) {
  // Four octal digits reach at most 7777, which is 4095, so the length check alone keeps the value
  // in range and the sum below from overflowing. Leading zeros count as digits: "0100" is taken,
  // "00100" is not.
  if (text.empty() || text.size() > 4) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '7') return std::nullopt;
    // For "200" the value goes 2, 16, 128.
    value = value * 8 + static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

// One option: a usage error's status, or nothing.
std::optional<int> take(const GivenOption& option, Choice& choice) {
  if (option.name == "output") {
    // An option given twice keeps the last value, since each one simply overwrites the field.
    choice.output = option.value;
  } else if (option.name == "listing") {
    choice.listing = option.value;
  } else if (option.name == "start") {
    choice.start = parse_address(option.value);
    if (!choice.start) {
      return usage_error(kName, "invalid start address '" + std::string(option.value) +
                                    "': give 0 to 7777, in octal");
    }
  } else if (option.name == "rim") {
    choice.rim = true;
  } else if (option.name == "symbols") {
    choice.symbols = true;
  } else if (option.name == "memory") {
    choice.memory = true;
  }
  // help and version also end up here, with nothing to store, because choose has dealt with them
  // before it calls take.
  return std::nullopt;
}

// The choices the command line makes; the exit status when it ends the run
// (--help, --version, a usage error).
std::optional<int> choose(const CommandLine& command, Choice& choice) {
  if (const auto status = answer_help_or_version(command.options, kName, kHelp)) return status;
  for (const GivenOption& option : command.options) {
    if (const auto status = take(option, choice)) return status;
  }
  // Checked after the loop, so that --start may come before or after --memory.
  if (choice.memory && !choice.start) {
    return usage_error(kName, "--memory needs --start ADDRESS: a memory listing holds no start");
  }
  // "-o -" is standard output, as a FILE of "-" is standard input.
  const bool tape_to_stdout = choice.output ? *choice.output == "-" : !choice.symbols;
  // Without -o, --symbols already makes tape_to_stdout false, so both can hold only when "-o -"
  // was given.
  if (tape_to_stdout && choice.symbols) {
    return usage_error(kName, "-o - would give standard output both the tape and the symbols");
  }
  // An unset listing compares unequal to "-", so this concerns only a listing sent to standard
  // output by name. It is allowed there once the tape goes to a file and no symbols are asked for.
  if (choice.listing == "-" && (tape_to_stdout || choice.symbols)) {
    return usage_error(kName, "--listing - would share standard output with the " +
                                  std::string(choice.symbols ? "symbols" : "tape") +
                                  ": give the listing a file");
  }
  if (tape_to_stdout && ::isatty(STDOUT_FILENO) == 1) {
    say(kName,
        "standard output is a terminal, which a binary tape would only garble: "
        "redirect it, or give -o FILE");
    return kExitTrouble;
  }
  return std::nullopt;
}

// Each FILE read whole; false after a message where one cannot be.
bool read_sources(const CommandLine& command, std::vector<AssemblySource>& sources) {
  std::vector<std::string_view> names = command.operands;
  // This also means that sources holds at least one entry after success, which run relies on when
  // it calls sources.back().
  if (names.empty()) names.emplace_back("-");
  for (const std::string_view name : names) {
    const Input input(name);
    if (input.open_error() != 0) {
      say(kName, input.shown() + ": " + std::strerror(input.open_error()));
      return false;
    }
    AssemblySource source{input.shown(), {}};
    std::array<unsigned char, kReadSize> buffer;
    for (;;) {
      const long n = input.read_full(buffer);
      if (n < 0) {
        say(kName, input.shown() + ": " + std::strerror(errno));
        return false;
      }
      source.text.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n));
      // A read that does not fill the buffer is taken as the end. A file whose size is an exact
      // multiple of the buffer takes one more round, which appends 0 bytes and stops here.
      if (static_cast<std::size_t>(n) < buffer.size()) break;
    }
    sources.push_back(std::move(source));
  }
  return true;
}

// Every message on standard error; whether any is an error.
bool report_messages(const Assembly& assembly) {
  // Gathered into one text first, so that the messages go out together. Warnings alone are printed
  // too, but the result is then false and run carries on.
  std::string text;
  for (const AssemblyMessage& message : assembly.messages) {
    text += message.formatted();
    text += '\n';
  }
  if (!text.empty()) {
    Output err(STDERR_FILENO);
    err.put(text);
    err.flush();
  }
  return !assembly.ok();
}

// The listing: "LOCATION<tab>WORD<tab>LINE", location in four digits and
// the word in six, as MACRO's listings show them; a line that stores
// nothing has its columns blank, and the further words of a line that
// stores several have no text.
std::string listing_text(const Assembly& assembly) {
  std::string text;
  const AssemblyListingLine* previous = nullptr;
  for (const AssemblyListingLine& line : assembly.listing) {
    text += line.location && line.word ? octal(*line.location, 4) : std::string();
    text += '\t';
    text += line.word ? octal(*line.word, kWordDigits) : std::string();
    const bool same_line =
        previous != nullptr && previous->line == line.line && previous->file == line.file;
    if (!same_line) {
      text += '\t';
      text += line.text;
    }
    text += '\n';
    previous = &line;
  }
  return text;
}

// The tags, parameters and variables, sorted by name: "NAME<tab>VALUE". A
// macro has no value to show.
std::string symbols_text(const Assembly& assembly) {
  std::vector<const AssemblySymbol*> sorted;
  sorted.reserve(assembly.symbols.size());
  for (const AssemblySymbol& symbol : assembly.symbols) {
    if (symbol.kind != AssemblySymbolKind::kMacro) sorted.push_back(&symbol);
  }
  // Pointers are sorted, so the symbols themselves are neither copied nor moved, and symbols with
  // equal names keep the order they had in the assembly.
  std::stable_sort(
      sorted.begin(), sorted.end(),
      [](const AssemblySymbol* a, const AssemblySymbol* b) { return a->name < b->name; });
  std::string text;
  for (const AssemblySymbol* symbol : sorted) {
    text += symbol->name;
    text += '\t';
    text += octal(symbol->value, kWordDigits);
    text += '\n';
  }
  return text;
}

// The tape of the assembly, in the form chosen; empty with a message (and
// status) where it cannot be punched.
std::optional<std::string> punch(const Assembly& assembly, std::uint32_t start,
                                 const Choice& choice) {
  if (choice.rim) return punch_read_in(assembly.memory, start, kTapeLeader, kTapeTrailer);
  try {
    return punch_loader_tape(assembly.memory, start);
  } catch (const std::invalid_argument& problem) {
    // The empty result makes run end with status 1 before a file is opened for writing.
    say(kName, std::string("cannot punch the tape: ") + problem.what());
    return std::nullopt;
  }
}

int run(const CommandLine& command, const Choice& choice) {
  std::vector<AssemblySource> sources;
  if (!read_sources(command, sources)) return kExitTrouble;
  const Assembly assembly = choice.memory
                                ? read_memory_listing(sources)
                                : assemble(sources, {.listing = choice.listing.has_value()});
  if (report_messages(assembly)) return 1;
  // The command line wins over the source. With --memory a start is certain here, because choose
  // has insisted on it.
  const std::optional<std::uint32_t> start = choice.start ? choice.start : assembly.start;
  const bool tape_wanted = choice.output || !choice.symbols;
  std::optional<std::string> tape;
  // With --symbols alone this is skipped, so a source without a start can still have its symbols
  // printed.
  if (tape_wanted) {
    if (!start) {
      say(kName, sources.back().name +
                     ": the source gives no start: end it with 'start ADDRESS', or give --start");
      return 1;
    }
    tape = punch(assembly, *start, choice);
    if (!tape) return 1;
  }
  // Everything is ready: only now are files made.
  if (choice.listing && !write_file(kName, *choice.listing, listing_text(assembly)))
    return kExitTrouble;
  // Without -o the tape goes to standard output, the case choose has checked against a terminal.
  // The first write that fails ends the run, so the symbols come out only after the listing and
  // tape have been written.
  if (tape && !write_file(kName, choice.output.value_or("-"), *tape)) return kExitTrouble;
  if (choice.symbols && !write_file(kName, "-", symbols_text(assembly))) return kExitTrouble;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine command;
  if (const auto problem = parse_command_line(argc, argv, kOptions, command)) {
    return usage_error(kName, *problem);
  }
  Choice choice;
  // A status here ends the run before a source is read, and it may be a success, as after --help.
  if (const auto status = choose(command, choice)) return *status;
  return run(command, choice);
}
