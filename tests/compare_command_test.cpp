// tapewise-compare as a user runs it: what it prints of two tapes, its
// command line, messages and exit status (0 same, 1 different, 2 trouble,
// as cmp's).
//
// The program tapes are written as their words in octal (words_tape: each
// word three frames, 0x80 with six bits each, the highest first).
#ifdef __EMSCRIPTEN__
#include <gtest/gtest.h>

// Runs the installed tapewise-compare as a child process on small hand-made tapes and on a
// Spacewar! tape, and checks its standard output, standard error and exit status. A table of cases
// drives one parameterized test, which writes both tapes to files, puts their paths into the
// arguments and expected texts, and runs the program. Further tests chain the report and assembler
// commands into a comparison, patch one word of a tape, and look at help, version and a failing
// output. Under Emscripten no process can be started, so a single skipped test stands in for them.
TEST(CompareCommand, RunsAsAProcess) {
  GTEST_SKIP() << "WebAssembly under node cannot start a program as a process";
}
#else
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "command_run.h"
#include "tapewise/program_tape.h"
#include "test_support.h"

namespace tapewise {
namespace {

using test_support::file_holding;
using test_support::from_hex;
using test_support::run_command;
using test_support::words_tape;

// The paths and data folder come from macros that the build must define as string literals;
// kSpacewar relies on that, as it joins its macro to a literal at compile time.
constexpr const char* kCompare = TAPEWISE_COMPARE_BINARY;
constexpr const char* kReport = TAPEWISE_REPORT_BINARY;
constexpr const char* kAsm = TAPEWISE_ASM_BINARY;
constexpr const char* kSpacewar = TAPEWISE_TEST_DATA "/spacewar/spacewar.rim";
// Follows the messages about a wrong command line, but not the one about a file that cannot be
// opened.
constexpr const char* kTry = "Try 'tapewise-compare --help' for more information.\n";

// Binary mode keeps the frames as they are on platforms that translate line ends. A file that
// cannot be opened gives an empty string, not an error.
std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// dio 100, 200101 (lac 101); dio 101, 600100 (jmp 100); jmp 100; and the
// same with 600101 (jmp 101) at 101.
const std::string kPairs = words_tape({0320100, 0200101, 0320101, 0600100, 0600100});
// Only the fourth word differs from kPairs, 600101 (B0 81 81) for 600100 (B0 81 80); the closing
// jmp 100 is the same, so both programs start at 100.
const std::string kOtherWord = words_tape({0320100, 0200101, 0320101, 0600101, 0600100});
// "a\n" and "b\n" punched: 31 (a) and 32 (b), BF the line feed, 0B the
// closing frame.
const std::string kTextA = from_hex("31 BF 0B");
// Differs from kTextA in its first frame alone. The closing frame reads as an "@" with no line
// feed after it, which is why the expected diff counts two lines and ends in " @".
const std::string kTextB = from_hex("32 BF 0B");

// Holds for field 0 only: the case that gives --field 3 spells out its own range, 30000-37777.
constexpr const char* kProgramsCompared =
    "compared: the programs they load into field 0-7777, and where they start; the loader "
    "that a read-in part loads to read the blocks is not the program, and is left out\n"
    "numbers: decimal; addresses and words in octal; frames count from 0\n";

// The cases fill this by position, so a field added or moved here shifts the values of the whole
// table.
struct CompareCase {
  // Also the stem of the two tape files' names, so it must be unique in the table and fit for a
  // file name.
  const char* name;
  // "@A" and "@B", here and in out and err, stand for the files holding a and b
  std::vector<std::string> args;
  // Written to a file even when the arguments do not name it; an empty string then gives an empty
  // tape.
  std::string a;
  std::string b;
  // A case whose arguments have "-" as an operand puts that tape's bytes here.
  std::string in;  // standard input
  std::string out;
  std::string err;
  int status;
  // GoogleTest finds this overload and names a failing case by it, instead of dumping the object's
  // bytes.
  friend void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.name; }
};

class CompareTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareTest, PrintsAndExits) {
  const CompareCase& c = GetParam();
  // The files come first because their paths, known only at run time, are needed for both the
  // arguments and the expected texts.
  const std::string path_a = file_holding(std::string(c.name) + ".a", c.a);
  const std::string path_b = file_holding(std::string(c.name) + ".b", c.b);
  // Takes its text by value, so the shared case stays unchanged. "+++ @B" becomes "+++ " and B's
  // path, while the "@@" of a hunk header and a lone "@" stay, as neither is followed by A or B.
  const auto named = [&](std::string text) {
    for (const auto& [mark, path] : {std::pair{"@A", path_a}, std::pair{"@B", path_b}}) {
      // The search begins again at the start after each replacement, so the loop ends only if the
      // path put in does not itself contain the mark.
      for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
        text.replace(at, 2, path);
    }
    return text;
  };
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(named(arg));
  const test_support::CommandRun run = run_command(kCompare, args, c.in);
  // EXPECT rather than ASSERT, so that one run shows what is wrong with the output, the messages
  // and the status together.
  EXPECT_EQ(run.out, named(c.out));
  EXPECT_EQ(run.err, named(c.err));
  // A program that did not exit has status -1, which matches no case.
  EXPECT_EQ(run.status, c.status);
}

// Exit status 2 goes with a message and no output. In program_and_text, B is the first word of
// kPairs alone, 320100, hence the frames 9A 81 80. In field, --field 3 adds 30000 to addresses, so
// 100 becomes 30100 in the start and in the decoded JMP too. In bad_field, octal 20 is one past
// the last field, 17. The std::string around a first literal is needed because kTry and
// kProgramsCompared are pointers, which + cannot join to a literal.
INSTANTIATE_TEST_SUITE_P(
    Runs, CompareTest,
    ::testing::Values(
        CompareCase{"same_program",
                    {"@A", "@B"},
                    kPairs,
                    from_hex("00 00 00") + kPairs,
                    "",
                    std::string("a: @A: a program tape\nb: @B: a program tape\n") +
                        kProgramsCompared +
                        "program_a: 2 words, start 100\n"
                        "program_b: 2 words, start 100\n"
                        "result: same\n",
                    "",
                    0},
        CompareCase{"other_word_from_standard_input",
                    {"@A", "-"},
                    kPairs,
                    "",
                    kOtherWord,
                    std::string("a: @A: a program tape\nb: -: a program tape\n") +
                        kProgramsCompared +
                        "program_a: 2 words, start 100\n"
                        "program_b: 2 words, start 100\n"
                        "word: 101: A 600100 JMP 100, B 600101 JMP 101\n"
                        "result: different\n",
                    "",
                    1},
        CompareCase{"quiet_different", {"-s", "@A", "@B"}, kPairs, kOtherWord, "", "", "", 1},
        CompareCase{"quiet_same", {"--quiet", "@A", "@B"}, kPairs, kPairs, "", "", "", 0},
        CompareCase{"texts",
                    {"@A", "@B"},
                    kTextA,
                    kTextB,
                    "",
                    "a: @A: a FIO-DEC text tape\n"
                    "b: @B: a FIO-DEC text tape\n"
                    "compared: their texts, as tapewise -a reads them\n"
                    "--- @A\n"
                    "+++ @B\n"
                    "@@ -1,2 +1,2 @@\n"
                    "-a\n"
                    "+b\n"
                    " @\n"
                    "\\ No newline at end of file\n"
                    "result: different\n",
                    "",
                    1},
        CompareCase{"program_and_text",
                    {"@A", "@B"},
                    kTextA,
                    kPairs.substr(0, 3),
                    "",
                    "a: @A: a FIO-DEC text tape\n"
                    "b: @B: neither a program nor FIO-DEC text: binary or random bytes\n"
                    "compared: frame by frame, as the tapes are neither both programs nor both "
                    "texts\n"
                    "numbers: decimal; frames count from 0, and are given in hex\n"
                    "frames: 3 in A, 3 in B\n"
                    "frame: 0: A 31, B 9A\n"
                    "frame: 1: A BF, B 81\n"
                    "frame: 2: A 0B, B 80\n"
                    "result: different\n",
                    "",
                    1},
        // Read as programs, "a\n" and "b\n" load nothing alike.
        CompareCase{
            "forced_programs", {"--program", "-s", "@A", "@B"}, kTextA, kTextB, "", "", "", 0},
        CompareCase{
            "forced_texts", {"--text", "-s", "@A", "@B"}, kPairs, kOtherWord, "", "", "", 1},
        CompareCase{"field",
                    {"--field", "3", "@A", "@B"},
                    kPairs,
                    kOtherWord,
                    "",
                    "a: @A: a program tape\n"
                    "b: @B: a program tape\n"
                    "compared: the programs they load into field 30000-37777, and where they "
                    "start; the loader that a read-in part loads to read the blocks is not the "
                    "program, and is left out\n"
                    "numbers: decimal; addresses and words in octal; frames count from 0\n"
                    "program_a: 2 words, start 30100\n"
                    "program_b: 2 words, start 30100\n"
                    "word: 30101: A 600100 JMP 30100, B 600101 JMP 30101\n"
                    "result: different\n",
                    "",
                    1},
        CompareCase{"unreadable",
                    {"/nonexistent/a.tape", "@B"},
                    "",
                    kPairs,
                    "",
                    "",
                    "tapewise-compare: /nonexistent/a.tape: No such file or directory\n",
                    2},
        CompareCase{"one_operand",
                    {"@A"},
                    kPairs,
                    "",
                    "",
                    "",
                    std::string("tapewise-compare: missing operand after '@A': give two "
                                "tapes, A and B\n") +
                        kTry,
                    2},
        CompareCase{
            "no_operands",
            {},
            "",
            "",
            "",
            "",
            std::string("tapewise-compare: missing operands: give two tapes, A and B\n") + kTry,
            2},
        CompareCase{"three_operands",
                    {"@A", "@B", "c"},
                    kPairs,
                    kPairs,
                    "",
                    "",
                    std::string("tapewise-compare: extra operand 'c'\n") + kTry,
                    2},
        CompareCase{
            "both_standard_input",
            {"-", "-"},
            "",
            "",
            "",
            "",
            std::string("tapewise-compare: only one of A and B can be standard input\n") + kTry,
            2},
        CompareCase{
            "text_and_program",
            {"--text", "--program", "@A", "@B"},
            kPairs,
            kPairs,
            "",
            "",
            std::string("tapewise-compare: --text and --program exclude each other\n") + kTry,
            2},
        CompareCase{"bad_field",
                    {"--field", "20", "@A", "@B"},
                    kPairs,
                    kPairs,
                    "",
                    "",
                    std::string("tapewise-compare: invalid field '20': give 0 to 17, or 10000 "
                                "to 170000 by 10000, in octal\n") +
                        kTry,
                    2}));

// The line of the output that begins with key, without it.
std::string after(const std::string& out, const std::string& key) {
  // The line feed before the key ties it to the start of a line, so a key on the very first line
  // is not found.
  const std::size_t at = out.find("\n" + key);
  // A missing line gives a text that shows up in the failed comparison, instead of an exception
  // from substr.
  if (at == std::string::npos) return "(no " + key + ")";
  // For "x\nresult: same\n" and the key "result: ", at is 1 and from is 1 + 1 + 8 = 10; the next
  // line feed is at 14, so four characters, "same", are returned. Without a closing line feed the
  // length is huge and substr stops at the end.
  const std::size_t from = at + 1 + key.size();
  return out.substr(from, out.find('\n', from) - from);
}

// spacewar.rim given back as source and assembled again: the same program
// behind another loader, in blocks of another size, or as read-in pairs.
TEST(CompareCommand, SpacewarAndItsSourceAssembledAgainAreTheSame) {
  const auto source = run_command(kReport, {"--source", kSpacewar}, "");
  // Stops here on failure, as the source is what the assembler reads next.
  ASSERT_EQ(source.status, 0);
  for (const bool rim : {false, true}) {
    SCOPED_TRACE(rim ? "--rim" : "blocks");
    const auto punched = run_command(
        kAsm, rim ? std::vector<std::string>{"--rim"} : std::vector<std::string>{}, source.out);
    ASSERT_EQ(punched.status, 0);
    // Makes sure the punched tape differs in its bytes; with an identical one the comparison below
    // would prove nothing.
    ASSERT_NE(punched.out, read_file(kSpacewar));
    const auto run = run_command(kCompare, {kSpacewar, "-"}, punched.out);
    // Only A's counts are checked, since B's loader depends on how it was punched.
    EXPECT_EQ(after(run.out, "program_a: "),
              "2516 words, and its loader's 21 words left out, start 4");
    // The whole rest of the line must match, so a "same, unsure" for a damaged tape fails.
    EXPECT_EQ(after(run.out, "result: "), "same");
    EXPECT_EQ(run.status, 0);
  }
}

// One word of a block changed by hand (frame 542, the first of the word at
// 101, A2 to A0: 422767 to 402767) and the checksum mended.
TEST(CompareCommand, SpacewarAgainstAPatchedCopyNamesTheWord) {
  std::string patched = read_file(kSpacewar);
  // Checks that frame 542 still begins the expected word before it is changed: the low six bits of
  // A2 97 B7 are 42, 27 and 67 in octal, 422767.
  ASSERT_EQ(patched.substr(542, 3), from_hex("A2 97 B7"));
  patched[542] = static_cast<char>(0xA0);
  // Without the mended checksum the block would count as a fault, and the output would no longer
  // show the changed word alone.
  const auto run = run_command(kCompare, {kSpacewar, "-"}, mend_checksums(patched));
  // Serves for both tapes, as changing a word in place alters neither the count, the loader nor
  // the start.
  const std::string program = "2516 words, and its loader's 21 words left out, start 4\n";
  EXPECT_EQ(run.out, std::string("a: ") + kSpacewar +
                         ": a program tape\n"
                         "b: -: a program tape\n" +
                         kProgramsCompared + "program_a: " + program + "program_b: " + program +
                         "word: 101: A 422767 SUB 2767, B 402767 ADD 2767\n"
                         "result: different\n");
  EXPECT_EQ(run.status, 1);
}

// The help is checked only by its usage line and one option, so other wording can change freely;
// the version line must match exactly.
TEST(CompareCommand, HelpAndVersionGoToStandardOutput) {
  const auto help = run_command(kCompare, {"--help"}, "");
  EXPECT_TRUE(help.out.starts_with("Usage: tapewise-compare [OPTION]... A B\n")) << help.out;
  EXPECT_NE(help.out.find("  -s, --quiet, --silent "), std::string::npos);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.status, 0);
  const auto version = run_command(kCompare, {"--version"}, "");
  EXPECT_EQ(version.out, "tapewise-compare (tapewise) " TAPEWISE_PROJECT_VERSION "\n");
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.status, 0);
}

// Writes to /dev/full fail for lack of space. The tapes differ, which alone would give status 1,
// so the 2 shows that the write error takes precedence.
TEST(CompareCommand, SaysAWriteError) {
  const std::string a = file_holding("write_error.a", kPairs);
  const auto run = run_command(kCompare, {a, "-"}, kOtherWord, "/dev/full");
  EXPECT_EQ(run.err, "tapewise-compare: write error: No space left on device\n");
  EXPECT_EQ(run.status, 2);
}

}  // namespace
}  // namespace tapewise
#endif
