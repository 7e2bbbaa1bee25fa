#include "listing/lister.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace tapewise {
namespace {

using testing::convert;
using testing::from_hex;

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

struct ListCase {
  const char* name;
  std::string tape;
  int perline;
  int gap;
  std::string listing;
  friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }
};

class ListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListTest, Listing) {
  const ListCase& c = GetParam();
  EXPECT_EQ(convert<Lister>(c.tape, c.perline, c.gap), c.listing);
}

const std::string kWord = from_hex("81 82 83");  // 010203
const std::string kBlank(1, '\0');

INSTANTIATE_TEST_SUITE_P(
    Tapes, ListTest,
    ::testing::Values(
        ListCase{"Empty", "", 8, 1, ""},
        // A full line holds 8 * perline + 1 dots, or perline + 1 words.
        ListCase{"SeventyBlanks", std::string(70, '\0'), 8, 1,
                 std::string(65, '.') + "\n\n" + std::string(5, '.')},
        ListCase{"TenWords", repeat(kWord, 10), 8, 1, repeat("010203  ", 8) + "010203\n\n010203  "},
        // A dot between the frames of a word ends the line of words, and the
        // word goes on after it.
        ListCase{"WordSplitByDots", repeat(kWord, 4) + from_hex("00 00 81 00 82 83"), 2, 0,
                 "010203  010203  010203\n010203  \n..\n\n.\n010203  "},
        ListCase{"SkippedFramesChangeNothing", from_hex("81 C5 82 FF 83 C0"), 8, 1, "010203  "},
        ListCase{"OnlySkippedFrames", from_hex("C0 D5 EA FF"), 8, 1, ""},
        ListCase{"UnfinishedWordIsDropped", from_hex("81 82"), 8, 1, ""},
        ListCase{"WordsInOctal", from_hex("80 80 80 BF BF BF A5 9A 80"), 8, 1,
                 "000000  777777  453200  "},
        ListCase{"SeparatorStaysBeforeDot", kWord + kBlank, 8, 1, "010203  \n\n."},
        ListCase{"NegativeGapIsZero", kWord + kBlank + kWord, 8, -3, "010203  \n.\n010203  "},
        ListCase{"MostNegativeGap", kWord + kBlank, 8, INT_MIN, "010203  \n."},
        ListCase{"ZeroPerline", repeat(kBlank, 2) + repeat(kWord, 2), 0, 0,
                 ".\n.\n010203\n010203\n"},
        ListCase{"NegativePerline", repeat(kBlank, 2) + kWord, -4, 0, ".\n.\n010203\n"},
        // 8 * perline passes the int range here; the line still does not end.
        ListCase{"HugePerline", std::string(300, '\0'), 1 << 28, 1, std::string(300, '.')},
        ListCase{"LargestPerline", repeat(kWord, 100) + kBlank, INT_MAX, 0,
                 repeat("010203  ", 100) + "\n."},
        ListCase{"DigitsAndTextFramesAreDots", "A1\x7F", 8, 1, "..."}),
    [](const auto& test) { return test.param.name; });

TEST(Lister, LargeGapIsWrittenInFull) {
  const std::string listing = convert<Lister>(kBlank + kWord, 8, 1'000'000);
  ASSERT_EQ(listing.size(), 1 + 1'000'001 + 8);
  EXPECT_EQ(listing.front(), '.');
  EXPECT_EQ(listing.find_first_not_of('\n', 1), 1'000'002U);
  EXPECT_EQ(listing.substr(1'000'002), "010203  ");
}

// A reader that goes away stops even a run of two billion line feeds at
// once, and nothing is handed to the Sink after it failed.
TEST(Lister, StopsAtFirstFailedWrite) {
  testing::FailingSink sink(1 << 20);
  Lister lister(sink, 0, INT_MAX);
  const std::string tape = kBlank + kBlank;
  EXPECT_FALSE(lister.write(testing::as_bytes(tape)));
  EXPECT_FALSE(lister.close());
  EXPECT_TRUE(sink.failed);
  EXPECT_EQ(sink.calls_after_failure, 0);
  EXPECT_LE(sink.taken, 1U << 20);
}

// The run-at-a-time loop must list exactly as the plain loop does, for
// every line limit and line end it takes, wherever the runs and the words
// fall across its blocks of 64 frames and across the pieces of input.
TEST(Lister, FastLoopMatchesPlainLoop) {
  std::vector<std::string> tapes = {testing::all_bytes() + testing::all_bytes(),
                                    std::string(200, '\0') + repeat(kWord, 100) + "\x81\x82",
                                    repeat(kWord + kBlank, 50) + repeat("\xC1" + kWord, 30)};
  const std::string frames("\x00\x00\x7F\x81\x82\x83\xBF\xC5", 8);
  std::mt19937 random(7);
  for (int i = 0; i < 100; ++i) {
    // Long runs of one kind of frame and short mixtures, in turn.
    std::string tape;
    while (tape.size() < random() % 700) {
      tape.append(i % 2 == 0 ? random() % 90 + 1 : 1, frames[random() % frames.size()]);
    }
    tapes.push_back(tape);
  }
  for (const int perline : {-3, 0, 1, 2, 8, 9, 100}) {
    for (const int gap : {-1, 0, 1, 30}) {
      for (const std::string& tape : tapes) {
        StringSink plain_sink;
        Lister plain(plain_sink, perline, gap);
        plain.write_plain(testing::as_bytes(tape));
        const std::size_t cut = tape.size() / 3;
        ASSERT_EQ(testing::convert_split<Lister>(tape, {cut}, perline, gap), plain_sink.text)
            << "perline " << perline << ", gap " << gap << ": " << testing::to_hex(tape);
      }
    }
  }
}

}  // namespace
}  // namespace tapewise
