// tapewise-merge as a user runs it: reads from files and standard input,
// the merged tape on standard output or in -o's file, the report on
// standard error or in --report's file, and its exit status.
#ifdef __EMSCRIPTEN__
#include <gtest/gtest.h>

// Starts the tapewise-merge binary as a child process and holds its output, messages and exit
// status to exact expected values. Tapes are written here as hex text, which from_hex turns into
// bytes and file_holding puts into files; the paths then go to run_command, whose result carries
// out, err and status. A table of cases covers runs with captured standard output, and separate
// tests cover output files, failed runs, devices as standard output, and the help text.
// Throughout, status 0 means that no place was left undecided, 1 that a tape was written with
// undecided places, and 2 that the run was refused or failed.
TEST(MergeCommand, RunsAsAProcess) {
  GTEST_SKIP() << "WebAssembly under node cannot start a program as a process";
}
#else
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

// The path comes from the build as a macro that must expand to a string literal.
constexpr const char* kMerge = TAPEWISE_MERGE_BINARY;
// Closes the message when the command line itself is wrong. Failures met while running, such as a
// missing file or a full device, are expected without it.
constexpr const char* kTry = "Try 'tapewise-merge --help' for more information.\n";

// Leader of four blank frames, 24 frames 81 to 98, trailer of four; read 2
// has A4 for 84, frame 7.
constexpr const char* kTape =
    "00 00 00 00 81 82 83 84 85 86 87 88 89 8A 8B 8C 8D 8E 8F 90 91 92 93 94 95 96 97 98 00 00 00 "
    "00";
// Frames count from 0, so the four blanks are 0 to 3, 81 is frame 4 and 84 is frame 7. Both tapes
// have the same length, which keeps the difference to one changed frame, with none lost or added.
constexpr const char* kMisread =
    "00 00 00 00 81 82 83 A4 85 86 87 88 89 8A 8B 8C 8D 8E 8F 90 91 92 93 94 95 96 97 98 00 00 00 "
    "00";

// One run of the command and all it should give back. An empty tape_hex or err means that nothing
// at all may appear on that stream.
struct MergeCommandCase {
  const char* name;
  std::vector<std::string> args;  // "@1" to "@3" name the files of the reads below
  std::vector<const char*> reads_hex;
  const char* input_hex;  // standard input
  const char* tape_hex;   // standard output
  std::string err;
  int status;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
  // otherwise dump the struct's bytes.
  friend void PrintTo(const MergeCommandCase& c, std::ostream* os) { *os << c.name; }
};

class MergeCommandTest : public ::testing::TestWithParam<MergeCommandCase> {};

TEST_P(MergeCommandTest, WritesTheTapeAndTheReport) {
  const MergeCommandCase& c = GetParam();
  std::vector<std::string> files;
  // The case's name is part of each file name, so that cases do not ask for one another's files.
  for (std::size_t r = 0; r < c.reads_hex.size(); ++r) {
    files.push_back(file_holding(std::string(c.name) + ".read" + std::to_string(r + 1),
                                 from_hex(c.reads_hex[r])));
  }
  std::vector<std::string> args;
  for (const std::string& arg : c.args) {
    // "@2" becomes files['2' - '1'], the second read's path. The index is not checked, so a case
    // may name only reads it lists in reads_hex. Other arguments, "-" and "-q" among them, pass
    // through unchanged.
    args.push_back(arg.size() == 2 && arg[0] == '@' ? files[static_cast<std::size_t>(arg[1] - '1')]
                                                    : arg);
  }
  const test_support::CommandRun run = run_command(kMerge, args, from_hex(c.input_hex));
  // The expected hex goes to bytes and back so that both sides are spaced alike, and a mismatch
  // prints as readable hex.
  EXPECT_EQ(to_hex(run.out), to_hex(from_hex(c.tape_hex)));
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.status, c.status);
}

// Reads are numbered by their place on the command line: in "stdin" the "-" is read 2 and the file
// "@2" is read 3. "undecided" puts the misread tape first to show that read 1's frame is taken
// even when it is the wrong one. Quiet drops the report of places settled by majority, but
// undecided places are still told and still give status 1.
INSTANTIATE_TEST_SUITE_P(
    Runs, MergeCommandTest,
    ::testing::Values(
        MergeCommandCase{"three",
                         {"@1", "@2", "@3"},
                         {kTape, kMisread, kTape},
                         "",
                         kTape,
                         "frame 7: reads 1,3 have 0x84, read 2 has 0xa4: took 0x84 (2 of 3)\n",
                         0},
        MergeCommandCase{"stdin",
                         {"@1", "-", "@2"},
                         {kTape, kTape},
                         kMisread,
                         kTape,
                         "frame 7: reads 1,3 have 0x84, read 2 has 0xa4: took 0x84 (2 of 3)\n",
                         0},
        MergeCommandCase{
            "quiet", {"-q", "@1", "@2", "@3"}, {kTape, kMisread, kTape}, "", kTape, "", 0},
        MergeCommandCase{"same", {"@1", "@2"}, {kTape, kTape}, "", kTape, "", 0},
        MergeCommandCase{"undecided",
                         {"@1", "@2"},
                         {kMisread, kTape},
                         "",
                         kMisread,
                         "frame 7: read 1 has 0xa4, read 2 has 0x84: took 0xa4 (undecided: read "
                         "1's)\ntapewise-merge: 1 place undecided: read 1's frames taken there\n",
                         1},
        MergeCommandCase{"undecided_quiet",
                         {"--quiet", "@1", "@2"},
                         {kTape, kMisread},
                         "",
                         kTape,
                         "frame 7: read 1 has 0x84, read 2 has 0xa4: took 0x84 (undecided: read "
                         "1's)\ntapewise-merge: 1 place undecided: read 1's frames taken there\n",
                         1},
        MergeCommandCase{"report_shares_stdout",
                         {"--report", "-", "@1", "@2"},
                         {kTape, kTape},
                         "",
                         "",
                         std::string("tapewise-merge: --report - would share standard output "
                                     "with the tape: give -o FILE\n") +
                             kTry,
                         2},
        MergeCommandCase{"one_read",
                         {"@1"},
                         {kTape},
                         "",
                         "",
                         std::string("tapewise-merge: one read is nothing to merge: give two or "
                                     "more\n") +
                             kTry,
                         2},
        MergeCommandCase{
            "no_reads",
            {},
            {},
            "",
            "",
            std::string("tapewise-merge: no reads to merge: give two or more\n") + kTry,
            2},
        MergeCommandCase{
            "two_stdin",
            {"-", "-"},
            {},
            "",
            "",
            std::string("tapewise-merge: standard input (-) can be only one of the reads\n") + kTry,
            2},
        MergeCommandCase{"missing",
                         {"@1", "/nonexistent/read"},
                         {kTape},
                         "",
                         "",
                         "tapewise-merge: /nonexistent/read: No such file or directory\n",
                         2},
        MergeCommandCase{"unknown_option",
                         {"--fast", "@1", "@2"},
                         {kTape, kTape},
                         "",
                         "",
                         std::string("tapewise-merge: unrecognized option '--fast'\n") + kTry,
                         2}));

// Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
// string and fails no expectation here.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MergeCommand, WritesTheTapeAndTheReportIntoFiles) {
  const std::string one = file_holding("files.read1", from_hex(kTape));
  const std::string two = file_holding("files.read2", from_hex(kMisread));
  const std::string three = file_holding("files.read3", from_hex(kTape));
  // Both outputs begin with other contents, so the comparisons below also show that the old text
  // is replaced, not added to.
  const std::string tape = file_holding("files.tape", "earlier tape");
  const std::string report = file_holding("files.report", "earlier report");
  const auto run = run_command(kMerge, {"-o", tape, "--report", report, one, two, three}, "");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(to_hex(slurp(tape)), to_hex(from_hex(kTape)));
  EXPECT_EQ(slurp(report), "frame 7: reads 1,3 have 0x84, read 2 has 0xa4: took 0x84 (2 of 3)\n");
}

// With -o the tape leaves standard output free, so the report may go there; without it the same
// request is refused, as "report_shares_stdout" expects.
TEST(MergeCommand, WritesTheReportOnStandardOutputWhenTheTapeGoesToAFile) {
  const std::string one = file_holding("stdout.read1", from_hex(kTape));
  const std::string two = file_holding("stdout.read2", from_hex(kMisread));
  const std::string tape = file_holding("stdout.tape", "");
  // The same file serves as reads 1 and 3, which gives the 2 of 3 majority against read 2.
  const auto run = run_command(kMerge, {"--report=-", "-o", tape, one, two, one}, "");
  EXPECT_EQ(run.out, "frame 7: reads 1,3 have 0x84, read 2 has 0xa4: took 0x84 (2 of 3)\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(to_hex(slurp(tape)), to_hex(from_hex(kTape)));
}

// A read that cannot be read leaves -o's file as it was, and makes none.
TEST(MergeCommand, LeavesTheOutputFileAloneOnTrouble) {
  const std::string one = file_holding("alone.read1", from_hex(kTape));
  const std::string kept = file_holding("alone.tape", "earlier tape");
  // Only the path is built here, beside the kept file, so nothing exists under this name before
  // the run.
  const std::string unmade =
      (std::filesystem::path(kept).parent_path() / "alone-unmade.tape").string();
  for (const std::string& output : {kept, unmade}) {
    const auto run = run_command(kMerge, {"-o", output, one, "/nonexistent/read"}, "");
    EXPECT_EQ(run.status, 2);
  }
  EXPECT_EQ(slurp(kept), "earlier tape");
  EXPECT_FALSE(std::filesystem::exists(unmade));
  const auto folder = std::filesystem::path(kept).parent_path();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // The final dot lets "alone.tape" itself pass while catching any longer name built on it, such
    // as a temporary file beside the output.
    EXPECT_FALSE(entry.path().filename().string().starts_with("alone.tape."))
        << entry.path() << " left behind";
  }
}

// On Linux each write to /dev/full fails for lack of space. The two reads are the same file, so
// there is no disagreement to report and the write error is the whole of standard error.
TEST(MergeCommand, SaysWhenTheTapeCannotBeWritten) {
  const std::string one = file_holding("full.read1", from_hex(kTape));
  const auto run = run_command(kMerge, {one, one}, "", "/dev/full");
  EXPECT_EQ(run.err, "tapewise-merge: write error: No space left on device\n");
  EXPECT_EQ(run.status, 2);
}

// Neither needs reads, nor looks whether standard output is a terminal.
TEST(MergeCommand, HelpAndVersionGoToStandardOutput) {
  // Opening /dev/ptmx gives a terminal, the kind of output refused for a tape. This run checks the
  // status alone; the text is captured by the next one.
  const auto help = run_command(kMerge, {"--help"}, "", "/dev/ptmx");
  EXPECT_EQ(help.status, 0);
  const auto shown = run_command(kMerge, {"--help"}, "");
  // Only the usage line is fixed, so the option descriptions can change without touching this
  // test.
  EXPECT_TRUE(shown.out.starts_with("Usage: tapewise-merge [OPTION]... READ READ...\n"))
      << shown.out;
  EXPECT_EQ(shown.status, 0);
  const auto version = run_command(kMerge, {"--version"}, "");
  // The version macro must be a string literal, since it is joined to its neighbours at compile
  // time.
  EXPECT_EQ(version.out, "tapewise-merge (tapewise) " TAPEWISE_PROJECT_VERSION "\n");
  EXPECT_EQ(version.status, 0);
}

// Two reads are given so that the run is not refused for having too few, which has a different
// message.
TEST(MergeCommand, RefusesATerminalForTheTape) {
  const std::string one = file_holding("terminal.read1", from_hex(kTape));
  const auto run = run_command(kMerge, {one, one}, "", "/dev/ptmx");
  EXPECT_EQ(run.err,
            "tapewise-merge: standard output is a terminal, which a binary tape would only "
            "garble: redirect it, or give -o FILE\n");
  EXPECT_EQ(run.status, 2);
}

}  // namespace
}  // namespace tapewise
#endif
