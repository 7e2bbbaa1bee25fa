// tapewise-unlist: a listing that tapewise made, maybe edited by hand, read
// back into its tape.
//
//   tapewise-unlist [--leader N] [--trailer N] [--mend-checksums] [FILE]
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "command.h"
#include "tapewise/program_tape.h"
#include "tapewise/tapewise.h"

namespace {

using namespace tapewise;
using namespace tapewise::command;

// Reads a listing in pieces and writes the tape it shows on standard output, between optional runs
// of blank frames. main sends the leader through Output, then feeds the Unlister, whose sink
// belongs to the same Output, and adds the trailer last, so the order of these calls is the order
// of the frames on the tape. A fault in the listing ends in status 1, apart from trouble with the
// files.
constexpr std::string_view kName = "tapewise-unlist";

constexpr std::string_view kHelp =
    "Usage: tapewise-unlist [OPTION]... [FILE]\n"
    "Read a tapewise listing (octal 18-bit words and dots) back into the tape it\n"
    "shows, and write the tape on standard output.\n"
    "With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  --leader N    punch N blank frames (0x00) before the tape\n"
    "  --trailer N   punch N blank frames (0x00) after it\n"
    "  --mend-checksums\n"
    "                punch each complete block's checksum anew to match its\n"
    "                words, for a program tape whose listing was patched\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "Each word of six octal digits becomes three frames, each dot one blank frame;\n"
    "spaces, tabs and line ends between them are passed over.\n"
    "\n"
    "Exit status: 0 if the whole listing was read, 1 if it cannot be read back\n"
    "(the tape up to the place is written), 2 if the command line is wrong, FILE\n"
    "cannot be read or the tape cannot be written.\n"
    "\n"
    "See tapewise-unlist(1).\n";

constexpr std::array<KnownOption, 5> kOptions{{
    {.name = "leader", .takes_value = true},
    {.name = "trailer", .takes_value = true},
    {.name = "mend-checksums"},
    {.name = "help"},
    {.name = "version"},
}};

// Writes text on standard output: for --help and --version.

int listing_error(const Input& input, const ListingError& error) {
  say(kName, input.shown() + ": " + error.what());
  return 1;
}

// What the command line asks for.
struct Choice {
  std::uint64_t leader = 0;
  std::uint64_t trailer = 0;
  bool mend = false;
};

// The choices the command line makes; the exit status when it ends the run
// (--help, --version, a usage error).
std::optional<int> choose(const CommandLine& line, Choice& choice) {
  if (const auto status = answer_help_or_version(line.options, kName, kHelp)) return status;
  for (const GivenOption& option : line.options) {
    if (option.name == "mend-checksums") {
      choice.mend = true;
      continue;
    }
    const auto count = parse_frame_count(option.value);
    if (!count) {
      return usage_error(kName, "invalid number of frames for --" + std::string(option.name) +
                                    ": '" + std::string(option.value) + "'");
    }
    (option.name == "leader" ? choice.leader : choice.trailer) = *count;
  }
  if (line.operands.size() > 1) {
    return usage_error(kName, "extra operand '" + std::string(line.operands[1]) + "'");
  }
  return std::nullopt;
}

// Feeds the whole input to the unlister, up to where the listing goes
// wrong. Returns false after a read error, which it reports.
bool read_listing(const Input& input, Unlister& unlister) {
  std::array<unsigned char, kReadSize> buffer;
  for (;;) {
    const long n = read_some(input.fd(), buffer);
    if (n < 0) {
      say(kName, input.shown() + ": " + std::strerror(errno));
      return false;
    }
    if (n == 0 || !unlister.write(buffer.data(), static_cast<std::size_t>(n))) return true;
  }
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  if (const auto problem = parse_command_line(argc, argv, kOptions, line)) {
    return usage_error(kName, *problem);
  }
  Choice choice;
  if (const auto status = choose(line, choice)) return *status;

  const Input input(line.operands.empty() ? "-" : line.operands[0]);
  if (input.open_error() != 0) {
    say(kName, input.shown() + ": " + std::strerror(input.open_error()));
    return kExitTrouble;
  }
  Output out;
  out.blanks(choice.leader);
  if (!out.ok()) return write_error(kName, out.error());

  // The Unlister buffers its tape and hands it to the sink in large pieces;
  // a block's checksum follows its words, so a tape to be mended is held
  // whole until the listing ends.
  StringSink held;
  Unlister unlister(choice.mend ? static_cast<Sink&>(held) : out.sink());
  if (!read_listing(input, unlister)) return kExitTrouble;
  unlister.close();
  if (choice.mend) out.put(mend_checksums(held.text));
  if (!out.flush()) return write_error(kName, out.error());
  if (const ListingError* error = unlister.error()) return listing_error(input, *error);
  out.blanks(choice.trailer);
  if (!out.ok()) return write_error(kName, out.error());
  return 0;
}
