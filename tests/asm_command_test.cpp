// tapewise-asm as a user runs it: the tapes it punches, its listing and
// symbols, memory listings punched back, its refusals, messages and exit
// status.
//
// Words on tape are three frames, 0x80 with six bits each, the high bits
// first: 320100 ("dio 100") is 9A 81 80. Every tape has 240 blank frames
// of leader and of trailer.
#ifdef __EMSCRIPTEN__
#include <gtest/gtest.h>

TEST(AsmCommand, RunsAsAProcess) {
  GTEST_SKIP() << "WebAssembly under node cannot start a program as a process";
}
#else
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "command_run.h"
#include "test_support.h"

namespace tapewise {
namespace {

using test_support::file_holding;
using test_support::from_hex;
using test_support::run_command;
using test_support::to_hex;

constexpr const char* kAsm = TAPEWISE_ASM_BINARY;
constexpr const char* kTry = "Try 'tapewise-asm --help' for more information.\n";

// law 5 (700005) at 100, hlt (760400) at 101, started at 100.
constexpr const char* kSource =
    "two words\n"
    "100/\n"
    "\tlaw 5\n"
    "\thlt\n"
    "\tstart 100\n";
// The same memory as tapewise-report --memory prints it.
constexpr const char* kMemory = "100:\t700005\n101:\t760400\n";

const std::string kBlank(240, '\0');
// The read-in tape: dio 100, 700005, dio 101, 760400, jmp 100.
const std::string kRim =
    kBlank + from_hex("9A 81 80  B8 80 85  9A 81 81  BE 84 80  B0 81 80") + kBlank;
// The end of the tape with the loader: the block dio 100, dio 102, the two
// words and the checksum 320100 + 320102 + 700005 + 760400 = 2520607,
// folded 520611; then jmp 100 and the trailer.
const std::string kBlockAndStart =
    from_hex("9A 81 80  9A 81 82  B8 80 85  BE 84 80  AA 86 89  B0 81 80") + kBlank;
// The loader's 29 words as read-in pairs, and the jmp to it.
constexpr std::size_t kReadInFrames = std::size_t{2 * 29 + 1} * 3;

// A memory listing that loads 1 at 0, 20, 40, ... 7760.
std::string every_twentieth_address() {
  std::ostringstream dump;
  for (int address = 0; address < 010000; address += 020) dump << std::oct << address << ":\t1\n";
  return dump.str();
}

struct AsmCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string out;
  std::string err;
  int status;
  friend void PrintTo(const AsmCase& c, std::ostream* os) { *os << c.name; }
};

class AsmTest : public ::testing::TestWithParam<AsmCase> {};

TEST_P(AsmTest, WritesAndExits) {
  const AsmCase& c = GetParam();
  const test_support::CommandRun run = run_command(kAsm, c.args, c.input);
  EXPECT_EQ(to_hex(run.out), to_hex(c.out));
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, AsmTest,
    ::testing::Values(
        AsmCase{"rim", {"--rim"}, kSource, kRim, "", 0},
        AsmCase{"rim_from_dash", {"--rim", "-"}, kSource, kRim, "", 0},
        AsmCase{"rim_to_dash", {"--rim", "-o", "-"}, kSource, kRim, "", 0},
        AsmCase{"tape_and_symbols_to_dash",
                {"--symbols", "-o-"},
                kSource,
                "",
                std::string("tapewise-asm: -o - would give standard output both the tape and "
                            "the symbols\n") +
                    kTry,
                2},
        AsmCase{"memory", {"--memory", "--start", "100", "--rim"}, kMemory, kRim, "", 0},
        // --start wins over the source's own.
        AsmCase{"start_over_source",
                {"--rim", "--start=101"},
                kSource,
                kBlank + from_hex("9A 81 80  B8 80 85  9A 81 81  BE 84 80  B0 81 81") + kBlank,
                "",
                0},
        AsmCase{"symbols_instead_of_tape",
                {"--symbols"},
                // A macro, which has no value, is not shown.
                "syms\ndefine twice A\n\tA\n\tA\n\tterminate\n100/\nb,\tlaw a\na,\thlt\nc=7\n"
                "\tstart b\n",
                "a\t000101\nb\t000100\nc\t000007\n",
                "",
                0},
        AsmCase{"memory_needs_start",
                {"--memory"},
                kMemory,
                "",
                std::string("tapewise-asm: --memory needs --start ADDRESS: a memory listing "
                            "holds no start\n") +
                    kTry,
                2},
        AsmCase{"bad_start",
                {"--start", "10000"},
                kSource,
                "",
                std::string("tapewise-asm: invalid start address '10000': give 0 to 7777, in "
                            "octal\n") +
                    kTry,
                2},
        AsmCase{"memory_errors",
                {"--memory", "--start", "100"},
                "100:\t700005\n101 760400\n102:\t9\n",
                "",
                "-:2:4: error: expected ':' after the address, found ' '\n"
                "-:3:6: error: expected an octal word, found '9'\n",
                1},
        // Words over the loader's place and every gap that would hold it.
        AsmCase{"no_room",
                {"--memory", "--start", "0"},
                every_twentieth_address(),
                "",
                "tapewise-asm: cannot punch the tape: the program leaves no 29 free addresses "
                "together for the loader: it loads 7760 of the loader's place 7741-7775 (the "
                "--rim form needs no loader)\n",
                1},
        AsmCase{"short_option_missing_value",
                {"-o"},
                kSource,
                "",
                std::string("tapewise-asm: option requires an argument -- 'o'\n") + kTry,
                2},
        AsmCase{"unknown_letter",
                {"-x"},
                kSource,
                "",
                std::string("tapewise-asm: invalid option -- 'x'\n") + kTry,
                2}));

TEST(AsmCommand, PunchesTheLoaderThenTheBlocks) {
  const auto run = run_command(kAsm, {}, kSource);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.out.size(), kBlank.size() + kReadInFrames + kBlockAndStart.size());
  EXPECT_EQ(run.out.substr(0, kBlank.size()), kBlank);
  // The first pair: dio 7741, the loader's first word, rpb (730002).
  EXPECT_EQ(to_hex(run.out.substr(kBlank.size(), 6)), "9A BF A1 BB 80 82");
  EXPECT_EQ(to_hex(run.out.substr(kBlank.size() + kReadInFrames)), to_hex(kBlockAndStart));
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AsmCommand, WritesTapeListingAndSymbolsWhereTold) {
  const std::string source = file_holding("files.mac", kSource);
  const std::string tape = file_holding("files.rim", "");
  const std::string listing = file_holding("files.lst", "");
  const auto run =
      run_command(kAsm, {"--rim", "-o", tape, "--listing", listing, "--symbols", source}, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  // The tape went to -o's file, so the symbols (none here) have standard
  // output.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(to_hex(slurp(tape)), to_hex(kRim));
  EXPECT_EQ(slurp(listing),
            "\t\ttwo words\n"
            "\t\t100/\n"
            "0100\t700005\t\tlaw 5\n"
            "0101\t760400\t\thlt\n"
            "\t\t\tstart 100\n");
}

// A line that stores two words lists both, its text with the first.
TEST(AsmCommand, ListsEachWordOfALine) {
  const std::string listing = file_holding("repeat.lst", "");
  const auto run = run_command(kAsm, {"--listing", listing, "-o", "/dev/null"},
                               "rep\n100/\n\trepeat 2, 7\n\tstart 100\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(slurp(listing),
            "\t\trep\n"
            "\t\t100/\n"
            "0100\t000007\t\trepeat 2, 7\n"
            "0101\t000007\n"
            "\t\t\tstart 100\n");
}

// The assembler warns of a source without a start; with no tape to end,
// the command fails.
TEST(AsmCommand, NeedsAStart) {
  const auto run = run_command(kAsm, {}, "no start\n100/\n\thlt\n");
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(
      run.err.ends_with("\ntapewise-asm: -: the source gives no start: end it with "
                        "'start ADDRESS', or give --start\n"))
      << run.err;
  EXPECT_EQ(run.status, 1);
}

// A source with an error makes no file and empties none.
TEST(AsmCommand, WritesNothingForASourceWithErrors) {
  const std::string kept = file_holding("kept.rim", "earlier tape");
  const std::string unmade = (std::filesystem::path(kept).parent_path() / "unmade.lst").string();
  const auto run =
      run_command(kAsm, {"-o" + kept, "--listing", unmade}, "bad\n100/\n\tlac x\n\tstart 100\n");
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.starts_with("-:3:6: error: ")) << run.err;
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(slurp(kept), "earlier tape");
  EXPECT_FALSE(std::filesystem::exists(unmade));
}

TEST(AsmCommand, RefusesATerminalForTheTape) {
  const auto run = run_command(kAsm, {}, kSource, "/dev/ptmx");
  EXPECT_EQ(run.err,
            "tapewise-asm: standard output is a terminal, which a binary tape would only "
            "garble: redirect it, or give -o FILE\n");
  EXPECT_EQ(run.status, 2);
}

TEST(AsmCommand, SaysWhenTheTapeCannotBeWritten) {
  const auto run = run_command(kAsm, {"--rim"}, kSource, "/dev/full");
  EXPECT_EQ(run.err, "tapewise-asm: write error: No space left on device\n");
  EXPECT_EQ(run.status, 2);
}

TEST(AsmCommand, HelpAndVersionGoToStandardOutput) {
  const auto help = run_command(kAsm, {"--help"}, "");
  EXPECT_TRUE(help.out.starts_with("Usage: tapewise-asm [OPTION]... [FILE]...\n")) << help.out;
  EXPECT_EQ(help.status, 0);
  const auto version = run_command(kAsm, {"--version"}, "");
  EXPECT_EQ(version.out, "tapewise-asm (tapewise) " TAPEWISE_PROJECT_VERSION "\n");
  EXPECT_EQ(version.status, 0);
}

}  // namespace
}  // namespace tapewise
#endif  // __EMSCRIPTEN__
