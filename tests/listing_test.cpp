// The listing, on every kernel, and the plain loop at the end of the
// Output's buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "converter.h"
#include "listing/lister.h"
#include "test_support.h"

namespace tapewise {
namespace {

using test_support::convert;
using test_support::from_hex;

using test_support::repeat;

struct ListCase {
  const char* name;
  std::string tape;
  int perline;
  int gap;
  std::string listed;
  friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }
};

using ListTest = test_support::KernelTest<ListCase>;

TEST_P(ListTest, Listing) {
  const ListCase& c = test_case();
  EXPECT_EQ(convert(listing(kernel(), c.perline, c.gap), c.tape), c.listed);
}

const std::string kWord = from_hex("81 82 83");  // 010203
const std::string kBlank(1, '\0');

INSTANTIATE_TEST_SUITE_P(
    Tapes, ListTest,
    test_support::on_every_kernel(::testing::Values(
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
        ListCase{"DigitsAndTextFramesAreDots", "A1\x7F", 8, 1, "..."},
        // Every six bits in every place of a word, many words at once.
        ListCase{"EveryFrameInTurn",
                 from_hex("80 81 82 83 84 85 86 87 88 89 8A 8B 8C 8D 8E 8F 90 91 92 93 94 95 96 97 "
                          "98 99 9A 9B 9C 9D 9E 9F A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF "
                          "B0 B1 B2 B3 B4 B5 B6 B7 B8 B9 BA BB BC BD BE BF"),
                 100, 0,
                 "000102  030405  060710  111213  141516  172021  222324  252627  303132  "
                 "333435  363740  414243  444546  475051  525354  555657  606162  636465  "
                 "666770  717273  747576  "},
        // A block of runs a frame or two long, which the fastest loops take a
        // block at a time, then a line of dots long enough to fill: the
        // column the block leaves is where the next line of 65 dots starts.
        ListCase{"BusyBlockThenFullLines",
                 repeat(from_hex("00 81 82 83"), 8) + std::string(200, '\0'), 8, 1,
                 repeat(".\n\n010203  \n\n", 8) + std::string(65, '.') + "\n\n" +
                     std::string(65, '.') + "\n\n" + std::string(65, '.') + "\n\n" +
                     std::string(5, '.')},
        ListCase{"EveryFrameInLinesOfFour",
                 from_hex("BF BE BD BC BB BA B9 B8 B7 B6 B5 B4 B3 B2 B1 B0 AF AE AD AC AB AA A9 A8 "
                          "A7 A6 A5 A4 A3 A2 A1 A0 9F 9E 9D 9C 9B 9A 99 98 97 96 95 94 93 92 91 90 "
                          "8F 8E 8D 8C 8B 8A 89 88 87 86 85 84 83 82 81 80"),
                 3, 2,
                 "777675  747372  717067  666564\n\n\n"
                 "636261  605756  555453  525150\n\n\n"
                 "474645  444342  414037  363534\n\n\n"
                 "333231  302726  252423  222120\n\n\n"
                 "171615  141312  111007  060504\n\n\n"
                 "030201  "})),
    test_support::CaseOnKernelName());

class Lister : public test_support::EveryKernel {};

TEST_P(Lister, LargeGapIsWrittenInFull) {
  const std::string listed = convert(listing(kernel(), 8, 1'000'000), kBlank + kWord);
  ASSERT_EQ(listed.size(), 1 + 1'000'001 + 8);
  EXPECT_EQ(listed.front(), '.');
  EXPECT_EQ(listed.find_first_not_of('\n', 1), 1'000'002U);
  EXPECT_EQ(listed.substr(1'000'002), "010203  ");
}

// A reader that goes away stops even a run of two billion line feeds at
// once, and nothing is handed to the Sink after it failed.
TEST_P(Lister, StopsAtFirstFailedWrite) {
  test_support::CappedSink sink(1 << 20);
  Converter lister(sink, listing(kernel(), 0, INT_MAX));
  EXPECT_FALSE(lister.write(test_support::as_bytes(kBlank + kBlank)));
  EXPECT_FALSE(lister.close());
  EXPECT_TRUE(sink.failed());
  EXPECT_EQ(sink.calls_after_failure(), 0);
  EXPECT_LE(sink.text().size(), 1U << 20);
}

INSTANTIATE_TEST_SUITE_P(Kernels, Lister, ::testing::ValuesIn(test_support::kernels()),
                         test_support::KernelName());

// The plain loop where its output meets the end of the buffer: a line end
// long enough to bring a word to the buffer's last byte, or across it, and
// a line of dots longer than the buffer, so that a dot lands on a full one.
TEST(ListPlain, AtTheEndOfTheBuffer) {
  // The line ends are measured from the buffer's end: with a 256 KiB buffer,
  // "1 dot and size - 9 line feeds" is 1 dot and 262135 line feeds.
  constexpr int kSize = static_cast<int>(Output::kBufferSize);
  static_assert(kSize > 70'000);
  const auto feeds = [](int count) { return std::string(static_cast<std::size_t>(count), '\n'); };
  const std::string dot(1, '.');
  struct Case {
    const char* name;
    std::string tape;
    int perline;
    int gap;
    std::string listed;
  };
  const Case cases[] = {
      // 1 dot and size - 9 line feeds: the word's 8 bytes fill the buffer.
      {"WordEndsTheBuffer", kBlank + kWord + kBlank, 8, kSize - 10,
       dot + feeds(kSize - 9) + "010203  " + feeds(kSize - 9) + dot},
      // 1 dot and size - 4 line feeds: 3 of the word's bytes fit, 5 do not.
      {"WordCrossesTheEnd", kBlank + kWord, 8, kSize - 5, dot + feeds(kSize - 4) + "010203  "},
      // The last word on a line, and the line end after it, across the end.
      // 1 dot, size - 12 line feeds and a word: 3 of the last word's 6
      // digits fit, and its line end follows in the next buffer.
      {"LastWordCrossesTheEnd", kBlank + kWord + kWord, 1, kSize - 13,
       dot + feeds(kSize - 12) + "010203  010203" + feeds(kSize - 12)},
      {"DotOnAFullBuffer", std::string(kSize + 4464, '\0'), kSize, 1,
       std::string(kSize + 4464, '.')},
  };
  // A Sink that notes the largest piece it is handed: never more than the
  // buffer holds.
  class Pieces final : public Sink {
   public:
    bool put(const unsigned char* bytes, std::size_t size) override {
      text.append(reinterpret_cast<const char*>(bytes), size);
      largest = std::max(largest, size);
      return true;
    }
    std::string text;
    std::size_t largest = 0;
  };
  for (const Case& c : cases) {
    Pieces sink;
    Converter lister(sink, tapewise::Listing(list_plain, c.perline, c.gap));
    EXPECT_TRUE(lister.write(test_support::as_bytes(c.tape)) && lister.close());
    EXPECT_TRUE(sink.text == c.listed) << c.name;
    EXPECT_LE(sink.largest, Output::kBufferSize) << c.name;
  }
}

}  // namespace
}  // namespace tapewise
