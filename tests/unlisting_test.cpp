// Reading a listing back into its tape: what each listing gives, where a
// bad one stops, on the byte-at-a-time loop and the fast one, the round
// trips through the listing, and the handle's own promises.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <random>
#include <string>
#include <type_traits>
#include <utility>

#include "converter.h"
#include "tapewise/tapewise.h"
#include "test_support.h"
#include "unlisting/unlister.h"

namespace tapewise {
namespace {

using test_support::as_bytes;
using test_support::from_hex;
using test_support::printable;
using test_support::to_hex;

using test_support::read_back;
using test_support::Reading;
using test_support::repeat;

constexpr UnlistLoop kLoops[] = {unlist_plain, unlist_fast};

// A line of nine words as the listing writes it with the defaults.
const std::string kFullLine = repeat("010203  ", 8) + "010203\n\n";
const std::string kFullLineFrames = repeat("81 82 83 ", 9);

struct GoodCase {
  const char* name;
  std::string listing;
  std::string frames;
  friend void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }
};

class GoodListing : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodListing, GivesItsFrames) {
  const GoodCase& c = GetParam();
  const std::string tape = from_hex(c.frames);
  for (const UnlistLoop loop : kLoops) {
    const Reading outcome = read_back(Unlisting(loop), c.listing);
    EXPECT_EQ(to_hex(outcome.tape), to_hex(tape)) << (loop == unlist_fast ? "fast" : "plain");
    EXPECT_EQ(outcome.line, 0U) << outcome.reason;
  }
  EXPECT_EQ(to_hex(unlist(c.listing)), to_hex(tape));
}

INSTANTIATE_TEST_SUITE_P(
    Listings, GoodListing,
    ::testing::Values(
        GoodCase{"Empty", "", ""}, GoodCase{"OnlyBlanks", " \t\n\r\n\n  ", ""},
        // Each frame is 0x80 and two digits, high digits first.
        GoodCase{"OneWord", "010203", "81 82 83"}, GoodCase{"AllSevens", "777777", "BF BF BF"},
        GoodCase{"AllZeros", "000000", "80 80 80"},
        GoodCase{"EveryDigitInEveryPlace", "012345 670123 456701", "81 93 A5 B7 81 93 A5 B7 81"},
        GoodCase{"Dots", "...", "00 00 00"},
        GoodCase{"DotsRightNextToAWord", "..010203.", "00 00 81 82 83 00"},
        GoodCase{"AsListed", "010203  777777  \n\n..", "81 82 83 BF BF BF 00 00"},
        GoodCase{"TabsAndCrLf", "010203\t777777\r\n.\r\n\r\n000000",
                 "81 82 83 BF BF BF 00 80 80 80"},
        GoodCase{"RewrappedByHand", " \n 010203 \n\n\t 000000\t.", "81 82 83 80 80 80 00"},
        // Long enough for the fast loop: pairs of words, a word before a
        // blank line, a word with one separator, separators of every kind,
        // blocks of eight dots.
        GoodCase{"FullLines", kFullLine + kFullLine + "010203  ",
                 kFullLineFrames + kFullLineFrames + "81 82 83"},
        GoodCase{"WordsWithOneSeparator", "010203\n777777\n000000\t010203 777777.",
                 "81 82 83 BF BF BF 80 80 80 81 82 83 BF BF BF 00"},
        GoodCase{"EverySeparatorPair",
                 "010203 \t010203\t\n010203\n 010203\t\t010203\n\t010203 \n777777",
                 repeat("81 82 83 ", 6) + "BF BF BF"},
        GoodCase{"LinesOfDots", repeat(".", 65) + "\n\n" + repeat(".", 17), repeat("00 ", 65 + 17)},
        GoodCase{"DotsThenWordsWithoutABreak", "........010203  777777  ........",
                 repeat("00 ", 8) + "81 82 83 BF BF BF " + repeat("00 ", 8)}),
    [](const auto& test) { return test.param.name; });

struct BadCase {
  const char* name;
  std::string listing;
  std::size_t line;
  std::size_t column;
  const char* reason;
  std::string frames;  // of everything before the error
  friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class BadListing : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadListing, StopsAtTheFirstByteThatCannotBeRead) {
  const BadCase& c = GetParam();
  const std::string before = from_hex(c.frames);
  for (const UnlistLoop loop : kLoops) {
    SCOPED_TRACE(loop == unlist_fast ? "fast" : "plain");
    const Reading outcome = read_back(Unlisting(loop), c.listing);
    EXPECT_EQ(outcome.line, c.line);
    EXPECT_EQ(outcome.column, c.column);
    EXPECT_EQ(outcome.reason, c.reason);
    EXPECT_EQ(to_hex(outcome.tape), to_hex(before));
  }
  try {
    (void)unlist(c.listing);
    ADD_FAILURE() << "no ListingError for " << printable(c.listing);
  } catch (const ListingError& error) {
    EXPECT_EQ(error.line(), c.line);
    EXPECT_EQ(error.column(), c.column);
    EXPECT_EQ(error.reason(), c.reason);
    EXPECT_EQ(std::string(error.what()), "line " + std::to_string(c.line) + ", column " +
                                             std::to_string(c.column) + ": " + c.reason);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Listings, BadListing,
    ::testing::Values(
        // A short run: the byte that ends it, or the place past the end.
        BadCase{"ShortWordAtTheEnd", "01020", 1, 6, "a word of 5 digits; a word has 6", ""},
        BadCase{"ShortWordBeforeASpace", "010203 0102 ", 1, 12, "a word of 4 digits; a word has 6",
                "81 82 83"},
        BadCase{"OneDigitBeforeADot", "..7.", 1, 4, "a word of 1 digit; a word has 6", "00 00"},
        BadCase{"ShortWordAfterLines", "\n\n  123", 3, 6, "a word of 3 digits; a word has 6", ""},
        // A long run: its seventh digit, and nothing of the run is written.
        BadCase{"SevenDigits", "0102034", 1, 7, "a word of more than 6 digits", ""},
        BadCase{"EightDigitsAfterAWord", "777777 01020304  ", 1, 14, "a word of more than 6 digits",
                "BF BF BF"},
        BadCase{"EightAndNine", "010203  0108", 1, 12, "8 is not an octal digit", "81 82 83"},
        BadCase{"NineAlone", "9", 1, 1, "9 is not an octal digit", ""},
        // Any other byte, named; before the short run it ends.
        BadCase{"Letter", "010203\nA", 2, 1, "byte 0x41 ('A') has no place in a listing",
                "81 82 83"},
        BadCase{"LetterInAWord", "0102A3", 1, 5, "byte 0x41 ('A') has no place in a listing", ""},
        BadCase{"Nul", std::string("..\0.", 4), 1, 3, "byte 0x00 has no place in a listing",
                "00 00"},
        BadCase{"HighByte", "\xFF", 1, 1, "byte 0xFF has no place in a listing", ""},
        BadCase{"FormFeed", "010203\f", 1, 7, "byte 0x0C has no place in a listing", "81 82 83"},
        // A lone CR: the CR itself, found at the byte after it or at the end.
        BadCase{"CrBeforeAWord", "010203\r010203", 1, 7, "a carriage return without a line feed",
                "81 82 83"},
        BadCase{"CrAtTheEnd", ".\r", 1, 2, "a carriage return without a line feed", "00"},
        BadCase{"CrCrLf", "\n\r\r\n", 2, 1, "a carriage return without a line feed", ""},
        // Lines and columns kept through the fast loop: two full lines and
        // their blank lines, then a typo on line 5.
        BadCase{"TypoAfterFullLines", kFullLine + kFullLine + "123456  0102x3", 5, 13,
                "byte 0x78 ('x') has no place in a listing",
                kFullLineFrames + kFullLineFrames + "8A 9C AE"},
        BadCase{"TypoAfterOneSeparatorLines", "010203\n010203\n0102x345", 3, 5,
                "byte 0x78 ('x') has no place in a listing", "81 82 83 81 82 83"},
        BadCase{"TypoAfterTabAndLineFeed", "010203\t\n010203 \n0102 \n\n\n", 3, 5,
                "a word of 4 digits; a word has 6", "81 82 83 81 82 83"},
        BadCase{"TypoAfterDots", repeat(".", 24) + "\n\n" + repeat(".", 16) + "8", 3, 17,
                "8 is not an octal digit", repeat("00 ", 40)}),
    [](const auto& test) { return test.param.name; });

// A word of 1 to 5 digits among good words stops the reading at the byte
// after it, whatever that byte is, wherever the word falls in the eight
// bytes the fast loop takes at once, and after a full line or none.
TEST(Unlisting, ShortWordAmongGoodWords) {
  struct Separator {
    char byte;
    const char* name;
  };
  const Separator separators[] = {{' ', "space"}, {'\t', "tab"}, {'.', "dot"}, {'\n', "line end"}};
  const std::string full_line = repeat("010203  ", 8) + "010203\n\n";
  for (const UnlistLoop loop : kLoops) {
    for (const std::string& before : {std::string(), full_line}) {
      for (int words = 0; words <= 3; ++words) {
        for (std::size_t spaces = 0; spaces < 8; ++spaces) {
          for (std::size_t digits = 1; digits <= 5; ++digits) {
            for (const Separator& separator : separators) {
              // Good words, a word cut short, its separator, good words.
              const std::string start =
                  before + repeat("777777  ", words) + std::string(spaces, ' ');
              const std::string listing = start + std::string("123456").substr(0, digits) +
                                          separator.byte + "010203  777777\n\n010203 ";
              SCOPED_TRACE(std::string(loop == unlist_fast ? "fast: " : "plain: ") +
                           printable(listing));
              const Reading outcome = read_back(Unlisting(loop), listing);
              EXPECT_EQ(outcome.line, before.empty() ? 1U : 3U);
              EXPECT_EQ(outcome.column, start.size() - before.size() + digits + 1);
              EXPECT_EQ(outcome.reason, digits == 1 ? std::string("a word of 1 digit; a word has 6")
                                                    : "a word of " + std::to_string(digits) +
                                                          " digits; a word has 6");
              EXPECT_EQ(to_hex(outcome.tape),
                        to_hex(from_hex((before.empty() ? "" : repeat("81 82 83 ", 9)) +
                                        repeat("BF BF BF ", words))));
              EXPECT_EQ(outcome.counts.input_bytes, start.size() + digits + 1);
            }
          }
        }
      }
    }
  }
}

// A tape of whole words (three adjacent frames 0x80-0xBF) and blank frames
// comes back from its listing as it was, so the listing of what comes back
// is the listing; any tape's listing comes back as a tape that lists with
// the same words and dots, and comes back the same from that listing.
TEST(Unlisting, RoundTripsThroughTheListing) {
  std::mt19937 random(5);
  for (const int perline : test_support::kPerlines) {
    for (const int gap : test_support::kGaps) {
      SCOPED_TRACE("perline " + std::to_string(perline) + ", gap " + std::to_string(gap));
      for (int i = 0; i < 5; ++i) {
        std::string words_and_blanks;
        while (words_and_blanks.size() < 700) {
          if (random() % 3 == 0) {
            words_and_blanks.append(random() % 20, '\0');
          } else {
            for (int frame = 0; frame < 3; ++frame) {
              words_and_blanks += static_cast<char>(0x80 | (random() & 0x3F));
            }
          }
        }
        const std::string listed = list(words_and_blanks, perline, gap);
        ASSERT_EQ(to_hex(unlist(listed)), to_hex(words_and_blanks));
        ASSERT_EQ(list(unlist(listed), perline, gap), listed);

        const std::string any = test_support::random_binary_tape(random, 700);
        const std::string back = unlist(list(any, perline, gap));
        ASSERT_EQ(to_hex(unlist(list(back, perline, gap))), to_hex(back));
        ASSERT_EQ(test_support::listed_items(list(back, perline, gap)),
                  test_support::listed_items(list(any, perline, gap)));
      }
    }
  }
}

// The handle: errors are sticky, nothing is added after close, and a
// moved-from handle does nothing.
template <class Converter>
constexpr bool kIsHandle = sizeof(Converter) <= 64 &&
                           std::is_nothrow_move_constructible_v<
                               Converter>&& std::is_nothrow_move_assignable_v<Converter> &&
                           !std::is_copy_constructible_v<Converter>;
static_assert(kIsHandle<Unlister>);

TEST(Unlister, ErrorIsStickyAndFirst) {
  StringSink sink;
  Unlister unlister(sink);
  EXPECT_EQ(unlister.error(), nullptr);
  EXPECT_TRUE(unlister.write("010203"));
  EXPECT_EQ(to_hex(sink.text), "");  // the word waits for the byte after it
  EXPECT_TRUE(unlister.write(" ."));
  EXPECT_EQ(to_hex(sink.text), "81 82 83 00");
  EXPECT_FALSE(unlister.write("\n777777 x 0"));
  ASSERT_NE(unlister.error(), nullptr);
  EXPECT_EQ(unlister.error()->line(), 2U);
  EXPECT_EQ(unlister.error()->column(), 8U);
  const UnlisterCounts counts = unlister.counts();
  EXPECT_EQ(counts.input_bytes, 17U);
  // Nothing more is read or written, and the first error stays.
  EXPECT_FALSE(unlister.write("777777 "));
  EXPECT_FALSE(unlister.write(""));
  EXPECT_FALSE(unlister.close());
  EXPECT_FALSE(unlister.close());
  EXPECT_EQ(to_hex(sink.text), "81 82 83 00 BF BF BF");
  EXPECT_EQ(unlister.error()->line(), 2U);
  EXPECT_EQ(unlister.error()->column(), 8U);
  EXPECT_EQ(unlister.counts().input_bytes, counts.input_bytes);
}

TEST(Unlister, CloseFindsAListingCutShort) {
  struct Case {
    const char* listing;
    std::size_t column;
  };
  for (const Case c : {Case{"010203 0102", 12}, Case{"010203\r", 7}}) {
    StringSink sink;
    Unlister unlister(sink);
    EXPECT_TRUE(unlister.write(c.listing));
    EXPECT_EQ(unlister.error(), nullptr);
    EXPECT_FALSE(unlister.close());
    ASSERT_NE(unlister.error(), nullptr);
    EXPECT_EQ(unlister.error()->column(), c.column) << printable(c.listing);
    EXPECT_EQ(to_hex(sink.text), "81 82 83");
  }
}

TEST(Unlister, MovedFromDoesNothing) {
  StringSink sink;
  Unlister first(sink);
  ASSERT_TRUE(first.write("010203."));
  Unlister second(std::move(first));
  EXPECT_TRUE(second.write("000000"));
  // NOLINTBEGIN(bugprone-use-after-move,clang-analyzer-cplusplus.Move): that is the point
  EXPECT_FALSE(first.write("."));
  EXPECT_FALSE(first.close());
  EXPECT_EQ(first.error(), nullptr);
  EXPECT_EQ(first.counts().input_bytes, 0U);
  // NOLINTEND(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
  Unlister third(sink);
  third = std::move(second);
  EXPECT_TRUE(third.close());
  EXPECT_EQ(third.counts().input_bytes, 13U);
  EXPECT_EQ(third.counts().words, 2U);
  EXPECT_EQ(to_hex(sink.text), "81 82 83 00 80 80 80");
}

}  // namespace
}  // namespace tapewise
