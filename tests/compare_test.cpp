// Two tapes compared: program tapes by what they load and where they
// start, however punched; text tapes by a unified diff of their texts;
// any other two frame by frame.
//
// The program tapes are written as their words in octal (words_tape: each
// word three frames, 0x80 with six bits each, the highest first, so
// 320100, "dio 100", is 9A 81 80); other frames in hex.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tapewise/program_tape.h"
#include "tapewise/tape_comparison.h"
#include "tapewise/tapewise.h"
#include "test_support.h"

namespace tapewise {
namespace {

using test_support::from_hex;
using test_support::words_tape;

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// dio 100, 200101 (lac 101); dio 101, 600100 (jmp 100); jmp 100: read-in
// pairs that load 100 and 101 and start at 100.
const std::string kPairs = words_tape({0320100, 0200101, 0320101, 0600100, 0600100});
// The same program behind a loader: a read-in part that loads 777777 at
// 7700 and starts it there, then the block dio 100, dio 102, 200101,
// 600100 with its checksum 640404 (320100 + 320102 = 640202; + 200101 =
// 1040303, 040304 with the carry around; + 600100 = 640404), and jmp 100.
const std::string kLoader = words_tape({0327700, 0777777, 0607700});
const std::string kBlocks =
    kLoader + words_tape({0320100, 0320102, 0200101, 0600100, 0640404, 0600100});
// The same with the checksum punched 640405.
const std::string kBadChecksum =
    kLoader + words_tape({0320100, 0320102, 0200101, 0600100, 0640405, 0600100});
// Pairs that load 101 with 600101 (jmp 101) instead.
const std::string kOtherWord = words_tape({0320100, 0200101, 0320101, 0600101, 0600100});
// Pairs that also load 760400 (hlt) at 102.
const std::string kOneMore =
    words_tape({0320100, 0200101, 0320101, 0600100, 0320102, 0760400, 0600100});
// kPairs, started at 101.
const std::string kOtherStart = words_tape({0320100, 0200101, 0320101, 0600100, 0600101});
// kPairs cut short after its second pair: no jmp.
const std::string kNoStart = words_tape({0320100, 0200101, 0320101, 0600100});

struct ProgramCase {
  const char* name;
  std::string a;
  std::string b;
  unsigned field = 0;
  bool same = false;
  bool unsure = false;
  std::vector<WordDifference> words;
  std::vector<AddressRange> only_a;
  std::vector<AddressRange> only_b;
  std::optional<std::uint32_t> start_a;
  std::optional<std::uint32_t> start_b;
  std::size_t loader_words_b = 0;
  std::size_t faults_b = 0;
  friend void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }
};

class ProgramComparison : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramComparison, SaysWhatDiffers) {
  const ProgramCase& c = GetParam();
  const TapeComparison comparison = compare_tapes(c.a, c.b, {.field = c.field});
  ASSERT_EQ(comparison.kind, ComparisonKind::kPrograms);
  EXPECT_EQ(comparison.same, c.same);
  EXPECT_EQ(comparison.unsure(), c.unsure);
  ASSERT_EQ(comparison.words.size(), c.words.size());
  for (std::size_t i = 0; i < c.words.size(); ++i) {
    const WordDifference& got = comparison.words[i];
    const WordDifference& want = c.words[i];
    EXPECT_EQ(got.address, want.address) << i;
    EXPECT_EQ(got.word_a, want.word_a) << i;
    EXPECT_EQ(got.word_b, want.word_b) << i;
    EXPECT_EQ(got.instruction_a, want.instruction_a) << i;
    EXPECT_EQ(got.instruction_b, want.instruction_b) << i;
  }
  const auto ranges = [](const std::vector<AddressRange>& list) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    pairs.reserve(list.size());
    for (const AddressRange& range : list) pairs.emplace_back(range.first, range.last);
    return pairs;
  };
  EXPECT_EQ(ranges(comparison.program_a.only_here), ranges(c.only_a));
  EXPECT_EQ(ranges(comparison.program_b.only_here), ranges(c.only_b));
  EXPECT_EQ(comparison.program_a.start, c.start_a);
  EXPECT_EQ(comparison.program_b.start, c.start_b);
  EXPECT_EQ(comparison.program_b.loader_words, c.loader_words_b);
  EXPECT_EQ(comparison.program_b.faults.size(), c.faults_b);
}

INSTANTIATE_TEST_SUITE_P(
    Tapes, ProgramComparison,
    ::testing::Values(
        ProgramCase{.name = "equal",
                    .a = kPairs,
                    .b = kPairs,
                    .same = true,
                    .start_a = 0100,
                    .start_b = 0100},
        ProgramCase{.name = "other_leader",
                    .a = from_hex("00 00") + kPairs,
                    .b = std::string(40, '\0') + kPairs + std::string(10, '\0'),
                    .same = true,
                    .start_a = 0100,
                    .start_b = 0100},
        // The loader's 777777 at 7700 is not the program's.
        ProgramCase{.name = "pairs_and_blocks",
                    .a = kPairs,
                    .b = kBlocks,
                    .same = true,
                    .start_a = 0100,
                    .start_b = 0100,
                    .loader_words_b = 1},
        ProgramCase{.name = "other_word",
                    .a = kPairs,
                    .b = kOtherWord,
                    .words = {{0101, 0600100, 0600101, "JMP 100", "JMP 101"}},
                    .start_a = 0100,
                    .start_b = 0100},
        ProgramCase{.name = "in_field_2",
                    .a = kPairs,
                    .b = kOtherWord,
                    .field = 2,
                    .words = {{020101, 0600100, 0600101, "JMP 20100", "JMP 20101"}},
                    .start_a = 020100,
                    .start_b = 020100},
        ProgramCase{.name = "one_more",
                    .a = kPairs,
                    .b = kOneMore,
                    .words = {{0102, std::nullopt, 0760400, "", "HLT"}},
                    .only_b = {{0102, 0102}},
                    .start_a = 0100,
                    .start_b = 0100},
        ProgramCase{.name = "one_less",
                    .a = kOneMore,
                    .b = kPairs,
                    .words = {{0102, 0760400, std::nullopt, "HLT", ""}},
                    .only_a = {{0102, 0102}},
                    .start_a = 0100,
                    .start_b = 0100},
        ProgramCase{
            .name = "other_start", .a = kPairs, .b = kOtherStart, .start_a = 0100, .start_b = 0101},
        // The same words, but one tape is damaged: the sameness is unsure.
        ProgramCase{.name = "bad_checksum",
                    .a = kPairs,
                    .b = kBadChecksum,
                    .same = true,
                    .unsure = true,
                    .start_a = 0100,
                    .start_b = 0100,
                    .loader_words_b = 1,
                    .faults_b = 1},
        ProgramCase{.name = "no_start",
                    .a = kPairs,
                    .b = kNoStart,
                    .unsure = true,
                    .start_a = 0100,
                    .faults_b = 1}));

TEST(ProgramComparison, SpacewarAgainstACopyWithOneWordPatched) {
  const std::string spacewar = read_file(TAPEWISE_TEST_DATA "/spacewar/spacewar.rim");
  ASSERT_EQ(spacewar.substr(542, 3), from_hex("A2 97 B7"));  // 422767, sub 2767, at 101
  std::string patched = spacewar;
  patched[542] = static_cast<char>(0xA0);  // 402767, add 2767
  const std::string mended = mend_checksums(patched);
  const TapeComparison comparison = compare_tapes(spacewar, mended);
  ASSERT_EQ(comparison.kind, ComparisonKind::kPrograms);
  EXPECT_FALSE(comparison.same);
  EXPECT_FALSE(comparison.unsure());
  ASSERT_EQ(comparison.words.size(), 1U);
  EXPECT_EQ(comparison.words[0].address, 0101U);
  EXPECT_EQ(comparison.words[0].word_a, 0422767U);
  EXPECT_EQ(comparison.words[0].word_b, 0402767U);
  EXPECT_EQ(comparison.words[0].instruction_a, "SUB 2767");
  EXPECT_EQ(comparison.words[0].instruction_b, "ADD 2767");
  EXPECT_EQ(comparison.program_a.start, 4U);
  EXPECT_EQ(comparison.program_b.start, 4U);
  // Its read-in part loads the loader, 21 words at 7751-7775.
  EXPECT_EQ(comparison.program_a.loader_words, 21U);
}

// examples/program.rim, 19 words at 100-125 from read-in pairs and jmp
// 100, with Spacewar!'s tape after it: the simulator loads and runs the
// first program, which is program.rim's whatever follows it.
TEST(ProgramComparison, ATapeThatGoesOnWithAnotherIsItsFirstProgram) {
  const std::string small = read_file(TAPEWISE_EXAMPLES_DIR "/program.rim");
  const std::string spacewar = read_file(TAPEWISE_TEST_DATA "/spacewar/spacewar.rim");
  const TapeComparison comparison = compare_tapes(small, small + spacewar);
  ASSERT_EQ(comparison.kind, ComparisonKind::kPrograms);
  EXPECT_TRUE(comparison.same);
  EXPECT_EQ(comparison.program_b.words, 19U);
  EXPECT_EQ(comparison.program_b.start, 0100U);
  EXPECT_TRUE(comparison.words.empty());
}

TEST(ProgramComparison, DescribesEachDifference) {
  const TapeComparison comparison = compare_tapes(kOneMore, kOtherWord);
  EXPECT_EQ(describe(comparison, "one.rim", "other.rim"),
            "a: one.rim: a program tape\n"
            "b: other.rim: a program tape\n"
            "compared: the programs they load into field 0-7777, and where they start; the "
            "loader that a read-in part loads to read the blocks is not the program, and is "
            "left out\n"
            "numbers: decimal; addresses and words in octal; frames count from 0\n"
            "program_a: 3 words, start 100\n"
            "program_b: 2 words, start 100\n"
            "word: 101: A 600100 JMP 100, B 600101 JMP 101\n"
            "word: 102: A 760400 HLT, B none\n"
            "only_in_a: 102, 1 word\n"
            "result: different\n");
}

TEST(ProgramComparison, DescribesADamagedTape) {
  const TapeComparison comparison = compare_tapes(kBlocks, kBadChecksum);
  EXPECT_EQ(describe(comparison),
            "a: A: a program tape\n"
            "b: B: a damaged program tape\n"
            "compared: the programs they load into field 0-7777, and where they start; the "
            "loader that a read-in part loads to read the blocks is not the program, and is "
            "left out\n"
            "numbers: decimal; addresses and words in octal; frames count from 0\n"
            "program_a: 2 words, and its loader's 1 word left out, start 100\n"
            "program_b: 2 words, and its loader's 1 word left out, start 100\n"
            "fault_b: frame 21: block 1: checksum 640405 punched, 640404 computed\n"
            "result: same, unsure: B is damaged\n");
}

struct DiffCase {
  const char* name;
  std::string a;
  std::string b;
  std::string diff;
  friend void PrintTo(const DiffCase& c, std::ostream* os) { *os << c.name; }
};

class TextDiff : public ::testing::TestWithParam<DiffCase> {};

TEST_P(TextDiff, IsAsDiffMakesIt) {
  const DiffCase& c = GetParam();
  bool coarse = true;
  EXPECT_EQ(unified_diff(c.a, c.b, 3, coarse), c.diff);
  EXPECT_FALSE(coarse);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextDiff,
    ::testing::Values(
        DiffCase{"equal", "a\nb\n", "a\nb\n", ""},
        DiffCase{"one_line_in_the_middle", "1\n2\n3\n4\n5\n6\n7\n8\n9\n",
                 "1\n2\n3\n4\nfive\n6\n7\n8\n9\n",
                 "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
        // Seven alike lines between two changes: more than twice the
        // context, two hunks.
        DiffCase{"two_hunks", "a\n1\n2\n3\n4\n5\n6\n7\nb\n", "A\n1\n2\n3\n4\n5\n6\n7\nB\n",
                 "@@ -1,4 +1,4 @@\n-a\n+A\n 1\n 2\n 3\n@@ -6,4 +6,4 @@\n 5\n 6\n 7\n-b\n+B\n"},
        // Six between: one hunk.
        DiffCase{"one_hunk", "a\n1\n2\n3\n4\n5\n6\nb\n", "A\n1\n2\n3\n4\n5\n6\nB\n",
                 "@@ -1,8 +1,8 @@\n-a\n+A\n 1\n 2\n 3\n 4\n 5\n 6\n-b\n+B\n"},
        DiffCase{"into_empty", "", "x\n", "@@ -0,0 +1 @@\n+x\n"},
        DiffCase{"all_taken_out", "x\ny\n", "", "@@ -1,2 +0,0 @@\n-x\n-y\n"},
        DiffCase{"put_in_after", "a\nb\nc\nd\n", "a\nb\nc\nd\ne\n",
                 "@@ -2,3 +2,4 @@\n b\n c\n d\n+e\n"},
        DiffCase{"no_line_feed_at_the_end", "Hi\n@", "Ho\n@",
                 "@@ -1,2 +1,2 @@\n-Hi\n+Ho\n @\n\\ No newline at end of file\n"},
        DiffCase{"line_feed_added", "a\n@", "a\n@\n",
                 "@@ -1,2 +1,2 @@\n a\n-@\n\\ No newline at end of file\n+@\n"},
        // The fewest changes: b and d go, X comes.
        DiffCase{"fewest", "a\nb\nc\nd\ne\n", "a\nc\nX\ne\n",
                 "@@ -1,5 +1,4 @@\n a\n-b\n c\n-d\n+X\n e\n"}));

// A's lines with each hunk's "-" lines taken out and "+" lines put in, its
// " " lines checked against A's as it goes: B, where the diff is right.
std::string patched(const std::string& a, const std::string& diff) {
  std::vector<std::string> lines;
  std::istringstream in(a);
  for (std::string line; std::getline(in, line);) lines.push_back(line + (in.eof() ? "" : "\n"));
  std::string out;
  std::size_t next = 0;  // A's next line not yet taken
  std::istringstream hunks(diff);
  std::string last;  // the line last put out or checked, whose line feed a "\" takes away
  for (std::string line; std::getline(hunks, line);) {
    if (line.starts_with("@@ -")) {
      std::size_t from = std::stoul(line.substr(4));
      const std::size_t comma = line.find(',');
      if (from > 0 && !(comma < line.find(' ', 4) && line[comma + 1] == '0')) --from;
      while (next < from) out += lines[next++];
    } else if (line.starts_with("\\")) {
      if (!out.empty() && out.back() == '\n' && last == "+") out.pop_back();
    } else if (line[0] == ' ' || line[0] == '-') {
      if (next >= lines.size()) {
        ADD_FAILURE() << "the diff goes past A's last line";
        return out;
      }
      EXPECT_EQ(lines[next].substr(0, line.size() - 1), line.substr(1)) << "line " << next + 1;
      if (line[0] == ' ') out += lines[next];
      ++next;
      last = line.substr(0, 1);
    } else if (line[0] == '+') {
      out += line.substr(1) + "\n";
      last = "+";
    }
  }
  while (next < lines.size()) out += lines[next++];
  return out;
}

// Random texts of a few kinds of line, B made from A by a few lines taken
// out, put in or changed: the diff takes A to B, and is found whole.
TEST(TextDiff, TakesATextToTheOther) {
  std::mt19937 random(12345);
  for (int run = 0; run < 500; ++run) {
    const auto line = [&] { return std::string(1, static_cast<char>('a' + random() % 4)); };
    std::vector<std::string> a(random() % 25);
    for (std::string& l : a) l = line();
    std::vector<std::string> b = a;
    for (int edit = static_cast<int>(random() % 6); edit > 0; --edit) {
      const std::size_t at = b.empty() ? 0 : random() % b.size();
      switch (random() % 3) {
        case 0:
          if (!b.empty()) b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
          break;
        case 1: b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), line()); break;
        default:
          if (!b.empty()) b[at] = line();
          break;
      }
    }
    const auto text = [&](const std::vector<std::string>& lines) {
      std::string joined;
      for (const std::string& l : lines) joined += l + "\n";
      // Now and then the last line without its line feed.
      if (!joined.empty() && random() % 4 == 0) joined.pop_back();
      return joined;
    };
    const std::string text_a = text(a);
    const std::string text_b = text(b);
    bool coarse = true;
    const std::string diff = unified_diff(text_a, text_b, 3, coarse);
    EXPECT_FALSE(coarse) << run;
    EXPECT_EQ(patched(text_a, diff), text_b) << "run " << run << "\n" << diff;
  }
}

TEST(TextDiff, GivesACoarseAnswerForLongTextsDifferentEverywhere) {
  // Two texts of 1 MiB each, lines of 7 characters and a line feed, no line
  // of one in the other.
  std::string a;
  std::string b;
  for (int i = 0; i < 131072; ++i) {
    const std::string number = std::to_string(1000000 + i);
    a += "a" + number.substr(1) + "\n";
    b += "b" + number.substr(1) + "\n";
  }
  ASSERT_EQ(a.size(), std::size_t{1} << 20);
  bool coarse = false;
  const std::string diff = unified_diff(a, b, 3, coarse);
  EXPECT_TRUE(coarse);
  EXPECT_EQ(diff.substr(0, 44), "@@ -1,131072 +1,131072 @@\n-a000000\n-a000001\n");
  EXPECT_EQ(diff.size(), 26 + 2 * 131072 * 9U);
}

TEST(TextComparison, DiffsTheTextsOfTwoTextTapes) {
  // "a\nb\n" and "a\nc\n" punched: BF is the line feed, 31 (a), 32 (b)
  // and B3 (c) their codes 061, 062 and 063 with odd parity, 0B the
  // closing frame.
  const std::string a = from_hex("31 BF 32 BF 0B");
  const std::string b = from_hex("31 BF B3 BF 0B");
  const TapeComparison comparison = compare_tapes(a, b);
  ASSERT_EQ(comparison.kind, ComparisonKind::kTexts);
  EXPECT_FALSE(comparison.same);
  EXPECT_EQ(describe(comparison, "ab.tape", "ac.tape"),
            "a: ab.tape: a FIO-DEC text tape\n"
            "b: ac.tape: a FIO-DEC text tape\n"
            "compared: their texts, as tapewise -a reads them\n"
            "--- ab.tape\n"
            "+++ ac.tape\n"
            "@@ -1,3 +1,3 @@\n"
            " a\n"
            "-b\n"
            "+c\n"
            " @\n"
            "\\ No newline at end of file\n"
            "result: different\n");
}

struct FramesCase {
  const char* name;
  std::string a;
  std::string b;
  ComparedAs read_as = ComparedAs::kJudged;
  bool same = false;
  std::vector<std::uint64_t> frames;
  std::uint64_t more = 0;
  std::string description;
  friend void PrintTo(const FramesCase& c, std::ostream* os) { *os << c.name; }
};

class FrameComparison : public ::testing::TestWithParam<FramesCase> {};

TEST_P(FrameComparison, ComparesFrameByFrame) {
  const FramesCase& c = GetParam();
  const TapeComparison comparison =
      compare_tapes(c.a, c.b, {.read_as = c.read_as, .frames_kept = 3});
  ASSERT_EQ(comparison.kind, ComparisonKind::kFrames);
  EXPECT_EQ(comparison.same, c.same);
  std::vector<std::uint64_t> frames;
  for (const FrameDifference& frame : comparison.frames) frames.push_back(frame.frame);
  EXPECT_EQ(frames, c.frames);
  EXPECT_EQ(comparison.more_frames, c.more);
  if (!c.description.empty()) {
    EXPECT_EQ(describe(comparison), c.description);
  }
}

// Frames of an even number of holes, bit 7 not among them: neither text
// (bad parity) nor a program's (no bit 7).
const std::string kBinary = from_hex("03 05 06 09 0A 0C 0F 11");

INSTANTIATE_TEST_SUITE_P(
    Tapes, FrameComparison,
    ::testing::Values(
        FramesCase{.name = "equal_binary", .a = kBinary, .b = kBinary, .same = true},
        FramesCase{
            .name = "binary",
            .a = kBinary,
            .b = from_hex("03 30 06 30 30 30 0F 30"),
            .frames = {1, 3, 4},
            .more = 2,
            .description = "a: A: neither a program nor FIO-DEC text: binary or random bytes\n"
                           "b: B: neither a program nor FIO-DEC text: binary or random bytes\n"
                           "compared: frame by frame, as the tapes are neither both "
                           "programs nor both texts\n"
                           "numbers: decimal; frames count from 0, and are given in hex\n"
                           "frames: 8 in A, 8 in B\n"
                           "frame: 1: A 05, B 30\n"
                           "frame: 3: A 09, B 30\n"
                           "frame: 4: A 0A, B 30\n"
                           "frames_more: 2\n"
                           "result: different\n"},
        FramesCase{
            .name = "prefix",
            .a = kBinary,
            .b = kBinary + from_hex("12"),
            .description = "a: A: neither a program nor FIO-DEC text: binary or random bytes\n"
                           "b: B: neither a program nor FIO-DEC text: binary or random bytes\n"
                           "compared: frame by frame, as the tapes are neither both "
                           "programs nor both texts\n"
                           "numbers: decimal; frames count from 0, and are given in hex\n"
                           "frames: 8 in A, 9 in B\n"
                           "prefix: A is the first 8 frames of B\n"
                           "result: different\n"},
        FramesCase{.name = "blank", .a = std::string(5, '\0'), .b = std::string(3, '\0')},
        FramesCase{.name = "empty", .a = "", .b = "", .same = true},
        // "a\n" punched and a program tape: not two of a kind.
        FramesCase{.name = "program_and_text",
                   .a = from_hex("31 BF 0B"),
                   .b = kPairs,
                   .frames = {0, 1, 2}}));

TEST(TapeComparison, ReadsBothAsTheOptionsSay) {
  // Two program tapes read as text: their texts, not their programs.
  const TapeComparison texts = compare_tapes(kPairs, kOtherWord, {.read_as = ComparedAs::kTexts});
  EXPECT_EQ(texts.kind, ComparisonKind::kTexts);
  // "a\n" and "b\n" punched (31 BF 0B, 32 BF 0B), read as programs: neither loads a word.
  const TapeComparison programs =
      compare_tapes(from_hex("31 BF 0B"), from_hex("32 BF 0B"), {.read_as = ComparedAs::kPrograms});
  EXPECT_EQ(programs.kind, ComparisonKind::kPrograms);
  EXPECT_TRUE(programs.words.empty());
  EXPECT_THROW(compare_tapes(kPairs, kPairs, {.field = 16}), std::invalid_argument);
}

}  // namespace
}  // namespace tapewise
