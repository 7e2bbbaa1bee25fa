// tapewise-report as a user runs it: the report on text, program, blank,
// empty and other tapes, the memory it prints, its command line, messages
// and exit status.
//
// The program tapes are written out here word by word: each 18-bit word is
// three frames, 0x80 with six bits each, the high bits first, so 320100
// ("dio 100") is 9A 81 80.
#ifdef __EMSCRIPTEN__
#include <gtest/gtest.h>

TEST(ReportCommand, RunsAsAProcess) {
  GTEST_SKIP() << "WebAssembly under node cannot start a program as a process";
}
#else
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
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

constexpr const char* kReport = TAPEWISE_REPORT_BINARY;
constexpr const char* kAsm = TAPEWISE_ASM_BINARY;
// Ends the messages about a wrong command line. A file that cannot be read, or a report that
// cannot be written, gives one line on standard error without this hint, so those expectations
// leave it out.
constexpr const char* kTry = "Try 'tapewise-report --help' for more information.\n";
// Follows the "tape:" line in reports on text and program tapes. The short reports on empty, blank
// and other tapes go without it, as do the listings of --memory and --disassemble. It tells how to
// read the expectations below: in "frames 11-28, 3 words, addresses 100-102" the frames are
// decimal and the addresses octal.
constexpr const char* kNumbers =
    "numbers: decimal; addresses, words and checksums in octal; frames count from 0\n";

// "Hi!\n" as tapewise -f punches it, with a frame of bad parity (03, two
// holes) punched in as frame 2.
const char* const kWornText = "BC 38 03 BA B9 BC 89 BF 0B";

// ",    5" and the closing frame: FIO-DEC text, whose first six frames read
// as the words 330000 (dio i 0) and 000005, the pair that loads 5 at 0.
const char* const kCommaFive = "9B 80 80 80 80 85 0B";
// "Hi!\n" punched: its binary frames read as the words 747271 and 744977,
// neither a dio, so read as a program it loads nothing.
const char* const kHi = "BC 38 BA B9 BC 89 BF 0B";
constexpr const char* kLoadsNoWord = "tapewise-report: -: loads no word: ";

// Two frames of leader; dio 100, 200100 (lac 100); dio 101, 000005;
// jmp 100; a frame of trailer.
const char* const kReadIn = "00 00  9A 81 80  90 81 80  9A 81 81  80 80 85  B0 81 80  00";

// A read-in part that loads 777777 at 7700 and jumps there (a loader),
// two blank frames, then the block dio 100, dio 103, 000001, 000002,
// 000003 with its checksum 640211 (320100 + 320103 + 1 + 2 + 3), and
// jmp 100.
const char* const kBlocks =
    "9A BF 80  BF BF BF  B0 BF 80  00 00  9A 81 80  9A 81 83  80 80 81  80 80 82  80 80 83"
    "  B4 82 89  B0 81 80";
// The same with the checksum punched 640212, its last frame 8A.
const char* const kBadChecksum =
    "9A BF 80  BF BF BF  B0 BF 80  00 00  9A 81 80  9A 81 83  80 80 81  80 80 82  80 80 83"
    "  B4 82 8A  B0 81 80";

// A made text tape: four blank frames of leader; a title, "HIT" drawn in
// holes a column to a frame (H as FF 88 88 FF, I as 81 FF 81, T as 80 80
// FF 80 80, whose 80s read as spaces), a blank frame between letters;
// sixteen blank frames; "Hi" and the closing frame; three blank frames, a
// "1" after the closing frame, one more blank frame.
const char* const kTitled =
    "00 00 00 00  FF 88 88 FF 00 81 FF 81 00 80 80 FF 80 80"
    "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "  BC 38 BA B9 0B  00 00 00  01 00";

// One run of the program and what must come of it. The rows fill the members by position, so a new
// member in the middle would shift the values in the table; a status left out at the end would
// silently become 0.
struct ReportCase {
  const char* name;
  // What follows the program's name. The rows use both "--field 7" and "--field=170000", and
  // "--prog" stands for --program, which the message then spells out in full. A field is given as
  // its number or as its first address: 7 puts address 100 at 70100, and 170000 puts it at 170100.
  std::vector<std::string> args;
  // The raw frames, one byte each, given on standard input. A std::string keeps zero bytes, which
  // matter here: the blank tape is three of them and must be reported as three frames, not as an
  // empty file. Rows that expect a refused command line leave it empty.
  std::string tape;
  // Compared whole, so a changed label, count or line order in the report fails the row. It is
  // empty in the rows with status 2, where the program must stop before it prints any report.
  std::string out;
  std::string err;
  // 0 for an intact, blank or empty tape; 1 for a damaged tape or one of neither kind, though the
  // report or memory is still printed; 2 when the command line is refused or the input cannot be
  // read.
  int status;
  // GoogleTest finds this through the argument's type and prints the row's name; without it a
  // failure would show the bytes of the struct.
  friend void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }
};

// Holds no state: it only ties the row type to the test below, and each row starts a process of
// its own.
class ReportTest : public ::testing::TestWithParam<ReportCase> {};

// The three checks are EXPECTs so that a failing row shows output, messages and status together; a
// wrong status is often explained by the message beside it.
TEST_P(ReportTest, ReportsAndExits) {
  const ReportCase& c = GetParam();
  const test_support::CommandRun run = run_command(kReport, c.args, c.tape);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.status, c.status);
}

const std::string kReadInReport = std::string("tape: a program tape\n") + kNumbers +
                                  "field: 0-7777\n"
                                  "read-in: frames 2-16, 2 words, addresses 100-101, jmp 100\n"
                                  "start: 100\n"
                                  "load: load\n"
                                  "input_frames: 18\n"
                                  "words: 5\n"
                                  "skipped_frames: 3\n"
                                  "partial_word_frames: 0\n"
                                  "loaded_words: 2\n"
                                  "parts: 1\n"
                                  "faults: 0\n"
                                  "result: intact\n";

INSTANTIATE_TEST_SUITE_P(
    Tapes, ReportTest,
    ::testing::Values(
        ReportCase{"worn_text",
                   {},
                   from_hex(kWornText),
                   std::string("tape: a damaged FIO-DEC text tape\n"
                               "judged: likely, from 8 of 9 frames with holes read as "
                               "characters; --program reads it as a program\n") +
                       kNumbers +
                       "leader: none\n"
                       "text: frames 0-8, closing frame 8\n"
                       "input_frames: 9\n"
                       "leader_frames: 0\n"
                       "title_frames: 0\n"
                       "text_frames: 9\n"
                       "trailer_frames: 0\n"
                       "after_closing_frames: 0\n"
                       "characters: 5\n"
                       "shift_frames: 3\n"
                       "carriage_return_frames: 1\n"
                       "closing_frames: 1\n"
                       "blank_frames: 0\n"
                       "bad_parity_frames: 1\n"
                       "bit6_frames: 0\n"
                       "no_character_frames: 0\n"
                       "bad_parity_frame: 2\n"
                       "result: damaged\n",
                   "",
                   1},
        // Twelve frames of bad parity and one with bit 6: ten are shown.
        ReportCase{"many_dropped",
                   {"--text"},
                   from_hex("03 03 03 03 03 03 03 03 03 03 03 03 40"),
                   std::string("tape: read as a FIO-DEC text tape, as --text asks\n") + kNumbers +
                       "leader: none\n"
                       "text: frames 0-12, cut short: no closing frame\n"
                       "input_frames: 13\n"
                       "leader_frames: 0\n"
                       "title_frames: 0\n"
                       "text_frames: 13\n"
                       "trailer_frames: 0\n"
                       "after_closing_frames: 0\n"
                       "characters: 0\n"
                       "shift_frames: 0\n"
                       "carriage_return_frames: 0\n"
                       "closing_frames: 0\n"
                       "blank_frames: 0\n"
                       "bad_parity_frames: 12\n"
                       "bit6_frames: 1\n"
                       "no_character_frames: 0\n"
                       "bad_parity_frame: 0\n"
                       "bad_parity_frame: 1\n"
                       "bad_parity_frame: 2\n"
                       "bad_parity_frame: 3\n"
                       "bad_parity_frame: 4\n"
                       "bad_parity_frame: 5\n"
                       "bad_parity_frame: 6\n"
                       "bad_parity_frame: 7\n"
                       "bad_parity_frame: 8\n"
                       "bad_parity_frame: 9\n"
                       "bad_parity_frames_more: 2\n"
                       "bit6_frame: 12\n"
                       "result: cut short\n",
                   "",
                   1},
        ReportCase{"intact_text",
                   {"--text"},
                   from_hex("BC 38 BA B9 BC 89 BF 0B"),
                   std::string("tape: read as a FIO-DEC text tape, as --text asks\n") + kNumbers +
                       "leader: none\n"
                       "text: frames 0-7, closing frame 7\n"
                       "input_frames: 8\n"
                       "leader_frames: 0\n"
                       "title_frames: 0\n"
                       "text_frames: 8\n"
                       "trailer_frames: 0\n"
                       "after_closing_frames: 0\n"
                       "characters: 5\n"
                       "shift_frames: 3\n"
                       "carriage_return_frames: 1\n"
                       "closing_frames: 1\n"
                       "blank_frames: 0\n"
                       "bad_parity_frames: 0\n"
                       "bit6_frames: 0\n"
                       "no_character_frames: 0\n"
                       "result: intact\n",
                   "",
                   0},
        // The title is leader, neither damage nor characters; the "1" after
        // the closing frame is placed, and makes the tape not intact.
        ReportCase{"titled_text",
                   {},
                   from_hex(kTitled),
                   std::string("tape: a FIO-DEC text tape\n") + kNumbers +
                       "leader: frames 0-33, a title punched as a picture in frames 4-17\n"
                       "text: frames 34-38, closing frame 38\n"
                       "input_frames: 44\n"
                       "leader_frames: 34\n"
                       "title_frames: 14\n"
                       "text_frames: 5\n"
                       "trailer_frames: 4\n"
                       "after_closing_frames: 1\n"
                       "characters: 3\n"
                       "shift_frames: 2\n"
                       "carriage_return_frames: 0\n"
                       "closing_frames: 1\n"
                       "blank_frames: 0\n"
                       "bad_parity_frames: 0\n"
                       "bit6_frames: 0\n"
                       "no_character_frames: 0\n"
                       "after_closing_frame: 42\n"
                       "result: damaged\n",
                   "",
                   1},
        // "Hi" after two frames of leader, and no closing frame.
        ReportCase{"cut_short_text",
                   {},
                   from_hex("00 00 BC 38 BA B9"),
                   std::string("tape: a FIO-DEC text tape\n") + kNumbers +
                       "leader: frames 0-1\n"
                       "text: frames 2-5, cut short: no closing frame\n"
                       "input_frames: 6\n"
                       "leader_frames: 2\n"
                       "title_frames: 0\n"
                       "text_frames: 4\n"
                       "trailer_frames: 0\n"
                       "after_closing_frames: 0\n"
                       "characters: 2\n"
                       "shift_frames: 2\n"
                       "carriage_return_frames: 0\n"
                       "closing_frames: 0\n"
                       "blank_frames: 0\n"
                       "bad_parity_frames: 0\n"
                       "bit6_frames: 0\n"
                       "no_character_frames: 0\n"
                       "result: cut short\n",
                   "",
                   1},
        ReportCase{"read_in", {}, from_hex(kReadIn), kReadInReport, "", 0},
        ReportCase{"read_in_dash", {"-"}, from_hex(kReadIn), kReadInReport, "", 0},
        ReportCase{"blocks",
                   {},
                   from_hex(kBlocks),
                   std::string("tape: a program tape\n") + kNumbers +
                       "field: 0-7777\n"
                       "read-in: frames 0-8, 1 word, address 7700, jmp 7700\n"
                       "block 1: frames 11-28, 3 words, addresses 100-102, checksum 640211 "
                       "punched, 640211 computed\n"
                       "start: 100\n"
                       "load: load -b\n"
                       "input_frames: 32\n"
                       "words: 10\n"
                       "skipped_frames: 2\n"
                       "partial_word_frames: 0\n"
                       "loaded_words: 4\n"
                       "parts: 2\n"
                       "faults: 0\n"
                       "result: intact\n",
                   "",
                   0},
        ReportCase{"bad_checksum_field_7",
                   {"--field", "7"},
                   from_hex(kBadChecksum),
                   std::string("tape: a damaged program tape\n"
                               "judged: a guess, from 1 read-in pair and a jmp after it; --text "
                               "reads it as text\n") +
                       kNumbers +
                       "field: 70000-77777\n"
                       "read-in: frames 0-8, 1 word, address 77700, jmp 77700\n"
                       "block 1: frames 11-28, 3 words, addresses 70100-70102, checksum 640212 "
                       "punched, 640211 computed\n"
                       "fault: frame 26: block 1: checksum 640212 punched, 640211 computed\n"
                       "start: 70100\n"
                       "load: load -b\n"
                       "input_frames: 32\n"
                       "words: 10\n"
                       "skipped_frames: 2\n"
                       "partial_word_frames: 0\n"
                       "loaded_words: 4\n"
                       "parts: 2\n"
                       "faults: 1\n"
                       "result: damaged\n",
                   "",
                   1},
        ReportCase{"memory",
                   {"--memory"},
                   from_hex(kBlocks),
                   "100:\t000001\n101:\t000002\n102:\t000003\n7700:\t777777\n",
                   "",
                   0},
        ReportCase{"memory_field_address",
                   {"--memory", "--field=170000"},
                   from_hex(kReadIn),
                   "170100:\t200100\n170101:\t000005\n",
                   "",
                   0},
        ReportCase{"memory_of_a_damaged_tape",
                   {"--memory"},
                   from_hex(kBadChecksum),
                   "100:\t000001\n101:\t000002\n102:\t000003\n7700:\t777777\n",
                   "",
                   1},
        ReportCase{"disassemble",
                   {"--disassemble", "--field", "1"},
                   from_hex(kReadIn),
                   "10100:\tLAC 10100\n10101:\t000005\n",
                   "",
                   0},
        // The program as source: lac 100 at 100, where the tape starts it,
        // and 5, which the machine stops at.
        ReportCase{"source",
                   {"--source"},
                   from_hex(kReadIn),
                   "source of standard input\n"
                   "/ The program of the tape on standard input, given back as MACRO source by\n"
                   "/ tapewise.\n"
                   "/ The tape is read-in pairs only, with no loader: they store the program, 2\n"
                   "/ words, and their jmp starts it at 100.\n"
                   "/ Assemble it with tapewise-asm --rim, which punches read-in pairs again.\n"
                   "/ The words the program reaches from its start are written as instructions,\n"
                   "/ each address they refer to with a name. They are followed through jumps,\n"
                   "/ both ways of a skip, calls and the word after them, and the word an xct\n"
                   "/ runs; through an indirect word only where the tape loads it and no\n"
                   "/ instruction run stores into it; and from 3, where a break goes, once an esm\n"
                   "/ turns the sequence break on. The other words are octal, each with what it\n"
                   "/ plainly is in a comment.\n"
                   "/ Faults: none.\n"
                   "100/\n"
                   "j0100,\tlac j0100\n"
                   "\t5\n"
                   "/ Cross-reference: each name, its address, and the lines that refer to it.\n"
                   "/ j0100\t0100\t16 start\n"
                   "start j0100\n",
                   "",
                   0},
        ReportCase{
            "source_of_a_text_tape_that_loads_nothing",
            {"--source"},
            from_hex(kHi),
            "",
            std::string(kLoadsNoWord) + "not a program tape, it looks like a FIO-DEC text tape\n",
            1},
        ReportCase{"source_of_a_tape_that_only_starts",
                   {"--source"},
                   from_hex("00 00 B0 81 80 00"),
                   "",
                   "tapewise-report: -: loads no word, only starts at 100\n",
                   0},
        // Any tape is read as a program, and what it loads printed, with
        // no word on standard error; where it loads nothing, one line says
        // why.
        ReportCase{
            "memory_of_a_text_tape", {"--memory"}, from_hex(kCommaFive), "0:\t000005\n", "", 1},
        ReportCase{
            "memory_of_a_text_tape_that_loads_nothing",
            {"--memory"},
            from_hex(kHi),
            "",
            std::string(kLoadsNoWord) + "not a program tape, it looks like a FIO-DEC text tape\n",
            1},
        ReportCase{"disassembly_of_random_bytes",
                   {"--disassemble"},
                   from_hex("FF FF FF C0 C0"),
                   "",
                   std::string(kLoadsNoWord) +
                       "not a program tape, it looks like binary or random bytes\n",
                   1},
        ReportCase{"memory_of_blank_tape",
                   {"--memory", "--program"},
                   from_hex("00 00 00"),
                   "",
                   std::string(kLoadsNoWord) + "not a program tape, it is blank tape\n",
                   1},
        // Leader, jmp 100, trailer: intact, and loads no word.
        ReportCase{"memory_of_a_tape_that_only_starts",
                   {"--memory"},
                   from_hex("00 00 B0 81 80 00"),
                   "",
                   "tapewise-report: -: loads no word, only starts at 100\n",
                   0},
        ReportCase{"empty", {}, "", "tape: an empty file\ninput_frames: 0\n", "", 0},
        ReportCase{"blank", {}, from_hex("00 00 00"), "tape: blank tape\ninput_frames: 3\n", "", 0},
        ReportCase{"other",
                   {},
                   from_hex("FF FF FF C0 C0"),
                   "tape: neither a program nor FIO-DEC text: binary or random bytes\n"
                   "judged: cannot tell; --program reads it as a program, --text as text\n"
                   "input_frames: 5\n",
                   "",
                   1},
        ReportCase{"text_and_program",
                   {"--text", "--prog"},
                   "",
                   "",
                   std::string("tapewise-report: --text and --program exclude each other\n") + kTry,
                   2},
        ReportCase{
            "memory_and_disassembly",
            {"--memory", "--disassemble"},
            "",
            "",
            std::string("tapewise-report: --memory and --disassemble exclude each other\n") + kTry,
            2},
        ReportCase{
            "disassembly_and_source",
            {"--source", "--disassemble"},
            "",
            "",
            std::string("tapewise-report: --disassemble and --source exclude each other\n") + kTry,
            2},
        ReportCase{"source_of_text",
                   {"--source", "--text"},
                   "",
                   "",
                   std::string("tapewise-report: --source reads a program: it cannot go with "
                               "--text\n") +
                       kTry,
                   2},
        ReportCase{"memory_of_text",
                   {"--text", "--memory"},
                   "",
                   "",
                   std::string("tapewise-report: --memory reads a program: it cannot go with "
                               "--text\n") +
                       kTry,
                   2},
        ReportCase{"field_20",
                   {"--field", "20"},
                   "",
                   "",
                   std::string("tapewise-report: invalid field '20': give 0 to 17, or 10000 to "
                               "170000 by 10000, in octal\n") +
                       kTry,
                   2},
        ReportCase{"field_70001",
                   {"--field=70001"},
                   "",
                   "",
                   std::string("tapewise-report: invalid field '70001': give 0 to 17, or 10000 "
                               "to 170000 by 10000, in octal\n") +
                       kTry,
                   2},
        ReportCase{"field_200000",
                   {"--field=200000"},
                   "",
                   "",
                   std::string("tapewise-report: invalid field '200000': give 0 to 17, or 10000 "
                               "to 170000 by 10000, in octal\n") +
                       kTry,
                   2},
        ReportCase{"field_8",
                   {"--field", "8"},
                   "",
                   "",
                   std::string("tapewise-report: invalid field '8': give 0 to 17, or 10000 to "
                               "170000 by 10000, in octal\n") +
                       kTry,
                   2},
        ReportCase{"missing_file",
                   {"/nonexistent/x.tape"},
                   "",
                   "",
                   "tapewise-report: /nonexistent/x.tape: No such file or directory\n",
                   2},
        ReportCase{"directory", {"/"}, "", "", "tapewise-report: /: Is a directory\n", 2},
        ReportCase{"two_files",
                   {"a", "b"},
                   "",
                   "",
                   std::string("tapewise-report: extra operand 'b'\n") + kTry,
                   2},
        // SHA-256 of three bytes 00, by sha256sum.
        ReportCase{"json_blank",
                   {"--json"},
                   from_hex("00 00 00"),
                   R"({"file":"-","bytes":3,)"
                   R"("sha256":"709e80c88487a2411e1ee4dfb9f22a861492d20c4765150c0c794abd70f8147c",)"
                   R"("kind":"blank","tape":"blank tape","judged":null,"input_frames":3,)"
                   R"("memory_sha256":null,"program_words":null,"load":null})"
                   "\n",
                   "",
                   0},
        ReportCase{"json_missing_file",
                   {"--json", "/nonexistent/x.tape"},
                   "",
                   R"({"file":"/nonexistent/x.tape","error":"No such file or directory"})"
                   "\n",
                   "tapewise-report: /nonexistent/x.tape: No such file or directory\n",
                   2},
        ReportCase{"json_and_memory",
                   {"--json", "--memory"},
                   "",
                   "",
                   std::string("tapewise-report: --json and --memory exclude each other\n") + kTry,
                   2},
        ReportCase{"json_and_source",
                   {"--source", "--json"},
                   "",
                   "",
                   std::string("tapewise-report: --json and --source exclude each other\n") + kTry,
                   2}));

// An object a line for each file, in the order given, one that cannot be
// read among them; the status is the worst of them.
TEST(ReportCommand, JsonOfSeveralFiles) {
  const std::string intact = file_holding("intact.rim", from_hex(kReadIn));
  const std::string damaged = file_holding("damaged.bin", from_hex(kBadChecksum));
  const std::string missing = intact + ".gone";
  struct Run {
    std::vector<std::string> files;
    std::vector<std::string> results;  // each line's "result", or its error
    int status;
  };
  const Run runs[] = {
      {{intact, intact}, {"intact", "intact"}, 0},
      {{intact, damaged, intact}, {"intact", "damaged", "intact"}, 1},
      {{missing, damaged, intact}, {"error", "damaged", "intact"}, 2},
  };
  for (const Run& expected : runs) {
    std::vector<std::string> args = {"--json"};
    args.insert(args.end(), expected.files.begin(), expected.files.end());
    const auto run = run_command(kReport, args, "");
    std::istringstream lines(run.out);
    std::string line;
    for (std::size_t i = 0; i < expected.files.size(); ++i) {
      ASSERT_TRUE(std::getline(lines, line)) << run.out;
      EXPECT_TRUE(line.starts_with(R"({"file":")" + expected.files[i] + "\",")) << line;
      const std::string result = expected.results[i] == "error"
                                     ? R"("error":"No such file or directory"})"
                                     : R"("result":")" + expected.results[i] + "\"";
      EXPECT_NE(line.find(result), std::string::npos) << line;
    }
    EXPECT_FALSE(std::getline(lines, line)) << run.out;
    EXPECT_EQ(run.err, expected.status == 2
                           ? "tapewise-report: " + missing + ": No such file or directory\n"
                           : "");
    EXPECT_EQ(run.status, expected.status) << run.out;
  }
}

// A name in Latin-1, not UTF-8: its byte E9 is written as U+00E9.
TEST(ReportCommand, JsonNamesAFileWhoseNameIsNotUtf8) {
  const std::string path = file_holding("caf\xe9.rim", from_hex(kReadIn));
  const std::string folder = path.substr(0, path.size() - std::string("caf\xe9.rim").size());
  const auto run = run_command(kReport, {"--json", path}, "");
  EXPECT_TRUE(run.out.starts_with(R"({"file":")" + folder + R"(caf\u00e9.rim","bytes":18,)"))
      << run.out;
  EXPECT_EQ(run.status, 0);
}

TEST(ReportCommand, SaysWhenTheJsonCannotBeWritten) {
  const auto run = run_command(kReport, {"--json"}, from_hex(kReadIn), "/dev/full");
  EXPECT_EQ(run.err, "tapewise-report: write error: No space left on device\n");
  EXPECT_EQ(run.status, 2);
}

TEST(ReportCommand, ReadsAFile) {
  // The file and standard input hold different tapes, so the output shows which one was read:
  // kReadIn would give 200100 at 100 and 000005 at 101.
  const std::string path = file_holding("blocks.tape", from_hex(kBlocks));
  // The "--" ends the options, so the path after it is taken as the operand.
  const auto run = run_command(kReport, {"--memory", "--", path}, from_hex(kReadIn));
  EXPECT_EQ(run.out, "100:\t000001\n101:\t000002\n102:\t000003\n7700:\t777777\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

// The file is read, not standard input, which holds a program.
// The source of a damaged tape names the file, and the fault at the block
// it is in; the exit status says the tape is damaged, as for --memory.
TEST(ReportCommand, GivesTheSourceOfADamagedTapeWithItsFault) {
  const std::string path = file_holding("damaged.tape", from_hex(kBadChecksum));
  const auto run = run_command(kReport, {"--source", path}, "");
  EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), "source of damaged.tape\n");
  EXPECT_NE(run.out.find("\n100/\n/ fault: frame 26: block 1: checksum 640212 punched, 640211 "
                         "computed\nj0100,\t1\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 1);
}

// The "address:\tword" lines of --memory, but those from first to last.
std::string memory_without(const std::string& memory, unsigned first, unsigned last) {
  std::istringstream lines(memory);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    const unsigned address = std::stoul(line.substr(0, line.find(':')), nullptr, 8);
    if (address < first || address > last) kept += line + "\n";
  }
  return kept;
}

// What follows "KEY" in the report's line that starts with it.
std::string after(const std::string& report, const std::string& key) {
  const std::size_t at = report.find("\n" + key);
  if (at == std::string::npos) return "";
  const std::size_t from = at + 1 + key.size();
  return report.substr(from, report.find('\n', from) - from);
}

// The source of a tape through tapewise-asm, and of its tape through
// tapewise-report --memory, loads what the tape's program loads, and starts
// where it starts: with --rim, all that the new tape loads; in blocks, all
// but the new loader, at the addresses its read-in part names.
TEST(ReportCommand, SourceThroughTapewiseAsmLoadsTheSameProgram) {
  struct Tape {
    std::string path;
    unsigned loader_first, loader_last;  // the tape's own loader, none where first > last
    std::string start;
  };
  for (const Tape& tape : {Tape{TAPEWISE_EXAMPLES_DIR "/program.rim", 1, 0, "100"},
                           Tape{TAPEWISE_TEST_DATA "/spacewar/spacewar.rim", 07751, 07775, "4"}}) {
    SCOPED_TRACE(tape.path);
    const auto original = run_command(kReport, {"--memory", tape.path}, "");
    ASSERT_EQ(original.status, 0);
    const std::string program = memory_without(original.out, tape.loader_first, tape.loader_last);
    const auto source = run_command(kReport, {"--source", tape.path}, "");
    ASSERT_EQ(source.status, 0);
    for (const bool rim : {true, false}) {
      const auto punched = run_command(
          kAsm, rim ? std::vector<std::string>{"--rim"} : std::vector<std::string>{}, source.out);
      EXPECT_EQ(punched.err, "");
      ASSERT_EQ(punched.status, 0);
      const auto report = run_command(kReport, {}, punched.out);
      EXPECT_EQ(after(report.out, "start: "), tape.start);
      EXPECT_EQ(after(report.out, "result: "), "intact");
      unsigned first = 1;
      unsigned last = 0;
      if (!rim) {
        // "read-in: frames 240-416, 29 words, addresses 7741-7775, jmp 7741"
        const std::string read_in = after(report.out, "read-in: ");
        const std::size_t at = read_in.find("addresses ") + 10;
        first = std::stoul(read_in.substr(at), nullptr, 8);
        last = std::stoul(read_in.substr(read_in.find('-', at) + 1), nullptr, 8);
      }
      const auto memory = run_command(kReport, {"--memory"}, punched.out);
      EXPECT_EQ(memory_without(memory.out, first, last), program) << (rim ? "--rim" : "blocks");
    }
  }
}

TEST(ReportCommand, NamesTheFileThatHoldsNoProgram) {
  const std::string path = file_holding("empty.tape", "");
  const auto run = run_command(kReport, {"--disassemble", path}, from_hex(kReadIn));
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tapewise-report: " + path +
                         ": loads no word: not a program tape, it is an empty file\n");
  EXPECT_EQ(run.status, 1);
}

TEST(ReportCommand, HelpAndVersionGoToStandardOutput) {
  // Help is asked for after another option, and still gives status 0 with no tape to read.
  const auto help = run_command(kReport, {"--text", "--help"}, "");
  EXPECT_TRUE(help.out.starts_with("Usage: tapewise-report [OPTION]... [FILE]\n")) << help.out;
  // Only the first line and the entry for --field are pinned, so the rest of the help can be
  // reworded without touching this test.
  EXPECT_NE(help.out.find("  --field N "), std::string::npos);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.status, 0);
  const auto version = run_command(kReport, {"--version"}, "");
  // The version is joined to its neighbours by the compiler, so the macro must be a string
  // literal.
  EXPECT_EQ(version.out, "tapewise-report (tapewise) " TAPEWISE_PROJECT_VERSION "\n");
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.status, 0);
}

TEST(ReportCommand, SaysWhenTheReportCannotBeWritten) {
  // The last argument is where standard output goes. On Linux, writes to /dev/full fail with
  // ENOSPC. The same tape gives status 0 in the read_in row, so the 2 here comes from the failed
  // write alone.
  const auto run = run_command(kReport, {}, from_hex(kReadIn), "/dev/full");
  EXPECT_EQ(run.err, "tapewise-report: write error: No space left on device\n");
  EXPECT_EQ(run.status, 2);
}

// The example tape, hello.txt punched by tapewise -f: 78 characters, two
// of them line ends, the closing frame's "@", and six shifts (H, e, PDP,
// -, !, a), so 85 frames, none before the text or after its closing frame.
TEST(ReportCommand, ReportsTheExampleTapeIntact) {
  const auto run = run_command(kReport, {TAPEWISE_EXAMPLES_DIR "/hello.tape"}, "");
  EXPECT_EQ(run.out, std::string("tape: a FIO-DEC text tape\n") + kNumbers +
                         "leader: none\n"
                         "text: frames 0-84, closing frame 84\n"
                         "input_frames: 85\n"
                         "leader_frames: 0\n"
                         "title_frames: 0\n"
                         "text_frames: 85\n"
                         "trailer_frames: 0\n"
                         "after_closing_frames: 0\n"
                         "characters: 79\n"
                         "shift_frames: 6\n"
                         "carriage_return_frames: 2\n"
                         "closing_frames: 1\n"
                         "blank_frames: 0\n"
                         "bad_parity_frames: 0\n"
                         "bit6_frames: 0\n"
                         "no_character_frames: 0\n"
                         "result: intact\n");
  EXPECT_EQ(run.status, 0);
}

// A text tape longer than the 64 KiB that its kind is judged from, with a
// frame of bad parity near its end: found by its place all the same.
TEST(ReportCommand, FindsDroppedFramesPastTheFirstPiece) {
  std::string tape(100000, '\x80');  // spaces
  tape[99999] = '\x03';
  const auto run = run_command(kReport, {}, tape);
  EXPECT_EQ(run.out, std::string("tape: a FIO-DEC text tape\n") + kNumbers +
                         "leader: none\n"
                         "text: frames 0-99999, cut short: no closing frame\n"
                         "input_frames: 100000\n"
                         "leader_frames: 0\n"
                         "title_frames: 0\n"
                         "text_frames: 100000\n"
                         "trailer_frames: 0\n"
                         "after_closing_frames: 0\n"
                         "characters: 99999\n"
                         "shift_frames: 0\n"
                         "carriage_return_frames: 0\n"
                         "closing_frames: 0\n"
                         "blank_frames: 0\n"
                         "bad_parity_frames: 1\n"
                         "bit6_frames: 0\n"
                         "no_character_frames: 0\n"
                         "bad_parity_frame: 99999\n"
                         "result: cut short\n");
  EXPECT_EQ(run.status, 1);
}

std::string source_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file.good()) << path;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Tapes as users met them, damaged as tapes are: what the report must say
// of each first (its kind, and how sure the judgement is), and last.
struct JudgedCase {
  const char* name;
  std::string tape;
  std::string head;
  std::string last;
  int status;
  friend void PrintTo(const JudgedCase& c, std::ostream* os) { *os << c.name; }
};

class JudgedTest : public ::testing::TestWithParam<JudgedCase> {};

TEST_P(JudgedTest, SaysTheKindAndHowSure) {
  const JudgedCase& c = GetParam();
  const test_support::CommandRun run = run_command(kReport, {}, c.tape);
  EXPECT_TRUE(run.out.starts_with(c.head)) << run.out.substr(0, 400);
  EXPECT_TRUE(run.out.ends_with(c.last)) << run.out;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, c.status);
}

// --memory on ASCII text says what the file is, and that it is no tape.
TEST(ReportCommand, SaysAsciiTextLoadsNoWord) {
  const auto run = run_command(kReport, {"--memory"}, "Hi!\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, std::string(kLoadsNoWord) + "not a program tape, it is an ASCII text file\n");
  EXPECT_EQ(run.status, 1);
}

std::string spacewar() { return source_file(TAPEWISE_TEST_DATA "/spacewar/spacewar.rim"); }

// Spacewar! with one frame changed: frame 300 is the first frame of the
// eleventh read-in pair's dio (the read-in part starts at frame 240).
std::string spacewar_with(std::size_t frame, unsigned char bits) {
  std::string tape = spacewar();
  tape[frame] = static_cast<char>(static_cast<unsigned char>(tape[frame]) ^ bits);
  return tape;
}

std::string blank(std::size_t frames) { return std::string(frames, '\0'); }

std::string random_bytes(std::size_t size) {
  std::mt19937 random(1);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

// "HI" in channels 1 to 8 across nine frames of leader, a picture that a
// person reads and the reader takes for words.
const char* const kTitle = "FF 88 88 88 FF 00 C1 FF C1";

// examples/hello.tape with 45% of its frames worn, 38 of its 85: the
// first 38 of frames 0-8, 20-28, ... (so 0-8, 20-28, 40-48, 60-68, 80 and
// 81; its closing frame, 84, is not among them), each losing its lowest
// hole. 10 of them go blank, and 47 of the 75 frames left with holes are
// unworn, read as before.
std::string worn_hello() {
  std::string tape = source_file(TAPEWISE_EXAMPLES_DIR "/hello.tape");
  std::size_t worn = 0;
  for (std::size_t i = 0; i < tape.size() && worn < 38; ++i) {
    if (i % 20 >= 9) continue;
    const auto frame = static_cast<unsigned char>(tape[i]);
    tape[i] = static_cast<char>(frame & (frame - 1));
    ++worn;
  }
  return tape;
}

const std::string kSpacewarDamaged =
    "tape: a damaged program tape\n"
    "judged: likely, from 10 read-in pairs in a row, a jmp after them and 46 blocks whose "
    "checksums match; --text reads it as text\n" +
    std::string(kNumbers);
const std::string kProgramRimDamaged =
    "tape: a damaged program tape\n"
    "judged: likely, from 19 read-in pairs in a row and a jmp after them; --text reads it as "
    "text\n" +
    std::string(kNumbers);

INSTANTIATE_TEST_SUITE_P(
    Tapes, JudgedTest,
    ::testing::Values(
        JudgedCase{"spacewar_after_70000_blank_frames", blank(70000) + spacewar(),
                   std::string("tape: a program tape\n") + kNumbers + "field: 0-7777\n",
                   "faults: 0\nresult: intact\n", 0},
        JudgedCase{"spacewar_damaged_after_70000_blank_frames",
                   blank(70000) + spacewar_with(300, 0x10), kSpacewarDamaged, "result: damaged\n",
                   1},
        // Judged intact from its first 64 KiB, and damaged by a frame far
        // past them: the report reads to the end and says so.
        JudgedCase{
            "program_with_a_stray_frame_past_64_KiB",
            source_file(TAPEWISE_EXAMPLES_DIR "/program.rim") + blank(200000) + from_hex("85"),
            std::string("tape: a program tape\n") + kNumbers, "result: damaged\n", 1},
        JudgedCase{"spacewar_bit_1_changed", spacewar_with(300, 0x02), kSpacewarDamaged,
                   "result: damaged\n", 1},
        JudgedCase{"spacewar_bit_4_changed", spacewar_with(300, 0x10), kSpacewarDamaged,
                   "result: damaged\n", 1},
        JudgedCase{"spacewar_bit_5_changed", spacewar_with(300, 0x20), kSpacewarDamaged,
                   "result: damaged\n", 1},
        // Without bit 7 the frame is no frame of a word, and every word after
        // it is read a frame late until the reader finds its way.
        JudgedCase{"spacewar_bit_7_changed", spacewar_with(300, 0x80), kSpacewarDamaged,
                   "result: damaged\n", 1},
        JudgedCase{"spacewar_cut_at_frame_250", spacewar().substr(0, 250),
                   std::string("tape: a damaged program tape\n"
                               "judged: a guess, from the only 3 words before the tape ends, "
                               "which begin a read-in part; --text reads it as text\n") +
                       kNumbers,
                   "result: damaged\n", 1},
        JudgedCase{"program_after_100_random_bytes",
                   random_bytes(100) + source_file(TAPEWISE_EXAMPLES_DIR "/program.rim"),
                   kProgramRimDamaged, "result: damaged\n", 1},
        JudgedCase{"program_with_a_title_in_its_leader",
                   blank(10) + from_hex(kTitle) + blank(10) +
                       source_file(TAPEWISE_EXAMPLES_DIR "/program.rim"),
                   kProgramRimDamaged, "result: damaged\n", 1},
        JudgedCase{"text_with_45_percent_worn", worn_hello(),
                   std::string("tape: a damaged FIO-DEC text tape\n"
                               "judged: likely, from 47 of 75 frames with holes read as "
                               "characters; --program reads it as a program\n") +
                       kNumbers,
                   "result: damaged\n", 1},
        JudgedCase{"ascii_text", source_file(TAPEWISE_EXAMPLES_DIR "/hello.txt"),
                   "tape: an ASCII text file\n"
                   "judged: sure, from its bytes, all printable ASCII; tapewise -f punches it\n"
                   "input_frames: 78\n",
                   "input_frames: 78\n", 1}),
    [](const ::testing::TestParamInfo<JudgedCase>& param) {
      return std::string(param.param.name);
    });

}  // namespace
}  // namespace tapewise
#endif
