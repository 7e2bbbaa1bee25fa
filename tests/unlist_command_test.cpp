// tapewise-unlist as a user runs it: its command line, its input from a file
// or standard input, the tape it writes, its messages and exit status.
#ifdef __EMSCRIPTEN__
#include <gtest/gtest.h>

// Starts the tapewise-unlist program as a child process and compares its standard output, standard
// error and exit status with exact expectations. Cases that need only arguments and fixed input
// are rows of one table, run through a single parameterized body; the separate tests cover files
// made at run time, output sent to a full device, and round trips with the tapewise program. The
// expected status is 0 for success, 1 for an error in the listing, after the words before it have
// been written, and 2 for a bad command line, an unreadable input or a failed write. Under
// Emscripten this skipped test stands in for them all.
TEST(UnlistCommand, RunsAsAProcess) {
  GTEST_SKIP() << "WebAssembly under node cannot start a program as a process";
}
#else
#include <gtest/gtest.h>

#include <cstdlib>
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

constexpr const char* kUnlist = TAPEWISE_UNLIST_BINARY;
// Ends the message for a bad command line only; errors in the listing, in opening or reading a
// file, and in writing are expected without it.
constexpr const char* kTry = "Try 'tapewise-unlist --help' for more information.\n";

// The cases fill the fields by position, so a new field or a changed order must be carried through
// every row of the table.
struct UnlistCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  const char* tape_hex;  // what standard output must hold, in hex
  std::string err;
  int status;
  // googletest finds this by argument-dependent lookup and prints the case's name in place of a
  // dump of the whole struct.
  friend void PrintTo(const UnlistCase& c, std::ostream* os) { *os << c.name; }
};

class UnlistTest : public ::testing::TestWithParam<UnlistCase> {};

TEST_P(UnlistTest, WritesTheTapeAndSaysWhatWentWrong) {
  const UnlistCase& c = GetParam();
  const test_support::CommandRun run = run_command(kUnlist, c.args, c.input);
  // The expected hex goes through from_hex and to_hex so that both sides have the same spacing and
  // a mismatch shows as readable frames.
  EXPECT_EQ(to_hex(run.out), to_hex(from_hex(c.tape_hex)));
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.status, c.status);
}

// Each pair of octal digits becomes one frame, 0x80 plus its value: 01 gives 81, and 77, which is
// 63, gives BF. Each dot gives a 00 frame, and the spaces and line feeds punch nothing.
const std::string kListing = "010203  777777\n\n..";

// In leader_trailer the five closing 00 frames are the listing's two dots and then the trailer's
// three. In bad_byte the digits 0102 before the x punch nothing, because a word goes out only when
// whole. In eight, the second word starts at column 9 after two spaces, so its fourth digit, the
// 8, is at column 12. The command-line errors get a good listing on standard input, so their empty
// tape shows that nothing is punched before the arguments are accepted.
INSTANTIATE_TEST_SUITE_P(
    Runs, UnlistTest,
    ::testing::Values(
        UnlistCase{"stdin", {}, kListing, "81 82 83 BF BF BF 00 00", "", 0},
        UnlistCase{"dash", {"-"}, kListing, "81 82 83 BF BF BF 00 00", "", 0},
        UnlistCase{"leader_trailer",
                   {"--leader", "2", "--trailer", "3"},
                   kListing,
                   "00 00 81 82 83 BF BF BF 00 00 00 00 00",
                   "",
                   0},
        UnlistCase{
            "equals_and_prefix", {"--lead=1", "--trailer=0"}, "000005", "00 80 80 85", "", 0},
        UnlistCase{
            "options_after_operand", {"-", "--trailer", "1"}, "000005", "80 80 85 00", "", 0},
        UnlistCase{"empty", {"--leader", "1"}, "", "00", "", 0},
        // The tape up to the word before the error, and no trailer.
        UnlistCase{"bad_byte",
                   {"--leader", "1", "--trailer", "2"},
                   "010203\n0102x3",
                   "00 81 82 83",
                   "tapewise-unlist: -: line 2, column 5: byte 0x78 ('x') has no place in a "
                   "listing\n",
                   1},
        UnlistCase{"eight",
                   {},
                   "010203  123856\n",
                   "81 82 83",
                   "tapewise-unlist: -: line 1, column 12: 8 is not an octal digit\n",
                   1},
        UnlistCase{"unknown_option",
                   {"--foo"},
                   kListing,
                   "",
                   std::string("tapewise-unlist: unrecognized option '--foo'\n") + kTry,
                   2},
        UnlistCase{"short_option",
                   {"-l"},
                   kListing,
                   "",
                   std::string("tapewise-unlist: invalid option -- 'l'\n") + kTry,
                   2},
        UnlistCase{"no_value",
                   {"--trailer"},
                   kListing,
                   "",
                   std::string("tapewise-unlist: option '--trailer' requires an argument\n") + kTry,
                   2},
        UnlistCase{
            "bad_number",
            {"--leader", "-1"},
            kListing,
            "",
            std::string("tapewise-unlist: invalid number of frames for --leader: '-1'\n") + kTry,
            2},
        UnlistCase{
            "help_value",
            {"--help=yes"},
            kListing,
            "",
            std::string("tapewise-unlist: option '--help' doesn't allow an argument\n") + kTry,
            2},
        UnlistCase{"two_files",
                   {"-", "-"},
                   kListing,
                   "",
                   std::string("tapewise-unlist: extra operand '-'\n") + kTry,
                   2},
        UnlistCase{"missing_file",
                   {"/nonexistent/words.list"},
                   kListing,
                   "",
                   "tapewise-unlist: /nonexistent/words.list: No such file or directory\n",
                   2},
        UnlistCase{"directory", {"/"}, kListing, "", "tapewise-unlist: /: Is a directory\n", 2}));

TEST(UnlistCommand, ReadsAFileNamedAfterDoubleDash) {
  const std::string path = file_holding("--leader", "777777 .");
  // Standard input holds a different word, which would punch 80 80 80, so the expected frames can
  // come only from the file. The last 00 is the trailer, after the one from the dot.
  const auto run = run_command(kUnlist, {"--trailer", "1", "--", path}, "000000");
  EXPECT_EQ(to_hex(run.out), "BF BF BF 00 00");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST(UnlistCommand, NamesTheFileInAListingError) {
  const std::string path = file_holding("typo.list", "010203\n12345\n");
  const auto run = run_command(kUnlist, {path}, "");
  EXPECT_EQ(to_hex(run.out), "81 82 83");
  // The short word fills columns 1 to 5, and the error is placed at the line feed that ends it,
  // column 6.
  EXPECT_EQ(run.err,
            "tapewise-unlist: " + path + ": line 2, column 6: a word of 5 digits; a word has 6\n");
  EXPECT_EQ(run.status, 1);
}

TEST(UnlistCommand, HelpAndVersionGoToStandardOutput) {
  const auto help = run_command(kUnlist, {"--help"}, "");
  EXPECT_TRUE(help.out.starts_with("Usage: tapewise-unlist [OPTION]... [FILE]\n")) << help.out;
  EXPECT_NE(help.out.find("  --leader N "), std::string::npos);
  EXPECT_NE(help.out.find("  --mend-checksums\n"), std::string::npos);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.status, 0);
  // An abbreviated --version followed by an unknown option must still report the bad option, so
  // the arguments after it have to be checked as well.
  const auto version = run_command(kUnlist, {"--vers", "--nonsense-after-it"}, "");
  EXPECT_EQ(version.err,
            "tapewise-unlist: unrecognized option '--nonsense-after-it'\n" + std::string(kTry));
  const auto alone = run_command(kUnlist, {"--version"}, "");
  // The version macro is joined to its neighbours as adjacent literals, so the build must define
  // it as a quoted string.
  EXPECT_EQ(alone.out, "tapewise-unlist (tapewise) " TAPEWISE_PROJECT_VERSION "\n");
  EXPECT_EQ(alone.err, "");
  EXPECT_EQ(alone.status, 0);
}

TEST(UnlistCommand, SaysWhenTheTapeCannotBeWritten) {
  // Writes to /dev/full fail with "No space left on device", which lets the test provoke a write
  // error without filling a disk.
  const auto run = run_command(kUnlist, {}, "010203", "/dev/full");
  EXPECT_EQ(run.err, "tapewise-unlist: write error: No space left on device\n");
  EXPECT_EQ(run.status, 2);
  // With no input the leader is the only output, so this checks that a failure to write just those
  // frames is reported too.
  const auto leader = run_command(kUnlist, {"--leader", "1"}, "", "/dev/full");
  EXPECT_EQ(leader.err, "tapewise-unlist: write error: No space left on device\n");
  EXPECT_EQ(leader.status, 2);
}

// A block tape patched in one pipeline: listed by tapewise, a word changed
// by sed, read back with its checksum punched anew. The tape: a read-in
// part that loads 777777 at 7700 and jumps there (9A BF 80, BF BF BF,
// B0 BF 80), two blank frames, the block dio 100, dio 103, 000001, 000002,
// 000003 with its checksum 640211, and jmp 100 (B0 81 80). sed makes
// 000002 into 000004, and the checksum must be 320100 + 320103 + 1 + 4 + 3
// = 640213, frames B4 82 8B.
TEST(UnlistCommand, MendsTheChecksumsOfAListingPatchedInAPipeline) {
  // The shell starts both programs itself here. The variable only has to be set for the skip; an
  // empty value counts.
  if (std::getenv("TAPEWISE_TEST_EMULATOR") != nullptr) GTEST_SKIP() << "a pipeline of the shell";
  const std::string path = file_holding(
      "blocks.tape", from_hex("9A BF 80  BF BF BF  B0 BF 80  00 00  9A 81 80  9A 81 83  80 80 81"
                              "  80 80 82  80 80 83  B4 82 89  B0 81 80"));
  const std::string patch =
      std::string(TAPEWISE_BINARY) + " < " + path + " | sed s/000002/000004/ | " + kUnlist;
  // Options added to the end of the string become arguments of the last command in the pipeline,
  // tapewise-unlist. The shell also returns that command's status, so a failure in tapewise or sed
  // would show in the tape or the messages, not in the status.
  const auto mended = run_command("/bin/sh", {"-c", patch + " --mend-checksums"}, "");
  EXPECT_EQ(to_hex(mended.out),
            "9A BF 80 BF BF BF B0 BF 80 00 00 9A 81 80 9A 81 83 80 80 81 80 80 84 80 80 83 "
            "B4 82 8B B0 81 80");
  EXPECT_EQ(mended.err, "");
  EXPECT_EQ(mended.status, 0);
  // Without it the old checksum stays; with leader and trailer they are
  // punched around the mended tape.
  const auto patched = run_command("/bin/sh", {"-c", patch}, "");
  // to_hex gives three characters a frame, so 78 skips the 26 frames before the checksum: 9 of the
  // read-in part, 2 blank and 15 of the block up to 000003.
  EXPECT_EQ(to_hex(patched.out).substr(78), "B4 82 89 B0 81 80");
  const auto framed = run_command("/bin/sh", {"-c", patch + " --leader 1 --mend --trailer 2"}, "");
  EXPECT_EQ(to_hex(framed.out).substr(0, 3), "00 ");
  // The leader adds one frame in front, which moves the checksum to 27 * 3 = 81.
  EXPECT_EQ(to_hex(framed.out).substr(81), "B4 82 8B B0 81 80 00 00");
}

// A tape of whole words and blank frames, listed by tapewise and read back.
TEST(UnlistCommand, ReadsBackWhatTapewiseLists) {
  // The tape holds both a zero word, 80 80 80, and blank 00 frames; they must stay apart in the
  // listing, as 000000 and as dots, for the tape to come back unchanged.
  const std::string tape = from_hex("00 00 81 82 83 BF BF BF 80 80 80 00 A5 80 81 00");
  const auto listed = run_command(TAPEWISE_BINARY, {"2", "0"}, tape);
  // Stops here on failure, since the second run takes this listing as its input.
  ASSERT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, "..\n010203  777777  000000\n.\n450001  \n.");
  const auto back = run_command(kUnlist, {}, listed.out);
  EXPECT_EQ(to_hex(back.out), to_hex(tape));
  EXPECT_EQ(back.status, 0);
}

}  // namespace
}  // namespace tapewise
#endif
