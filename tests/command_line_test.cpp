/*
 * Checks how the program reads its arguments, from the text of one number up to a whole argument
 * vector. Two tables drive most of it, with each row run as a test of its own: one pairs a text
 * with the int it must give, the other pairs an argument list with the mode, perline and gap it
 * must give. The tests after them cover what a table row cannot easily hold, an empty vector and
 * very long ones.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "test_support.h"

namespace tapewise {
namespace {

struct NumberCase {
  const char* text;
  int value;
  // GoogleTest finds this friend through its argument's type and uses it to show the case by its
  // text in test output.
  friend void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << '"' << test_support::printable(c.text) << '"';
  }
};

class NumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTest, ReadsLikeAtoi) { EXPECT_EQ(parse_number(GetParam().text), GetParam().value); }

// Leading white space and one sign are accepted, then digits up to the first other character, so
// "12abc" gives 12 and "- 5" gives 0. Values out of range stop at the nearest limit instead of
// wrapping; the rows around 2147483647 take int to be 32 bits.
INSTANTIATE_TEST_SUITE_P(Numbers, NumberTest,
                         ::testing::Values(NumberCase{"12", 12}, NumberCase{"12abc", 12},
                                           NumberCase{" \t\n\v\f\r-5", -5}, NumberCase{"+7", 7},
                                           NumberCase{"abc", 0}, NumberCase{"", 0},
                                           NumberCase{"- 5", 0}, NumberCase{"--5", 0},
                                           NumberCase{"0009", 9}, NumberCase{"2147483647", INT_MAX},
                                           NumberCase{"2147483648", INT_MAX},
                                           NumberCase{"-2147483648", INT_MIN},
                                           NumberCase{"-2147483649", INT_MIN},
                                           NumberCase{"99999999999999999999999999", INT_MAX},
                                           NumberCase{"-99999999999999999999999999", INT_MIN}));

struct ScanCase {
  // Without the program's name, which the test puts in front.
  std::vector<const char*> args;
  Mode mode;
  int perline;
  int gap;
  friend void PrintTo(const ScanCase& c, std::ostream* os) {
    for (const char* arg : c.args) *os << '"' << test_support::printable(arg) << "\" ";
  }
};

class ScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, PicksModeAndNumbers) {
  std::vector<const char*> argv = {"tapewise"};
  argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
  const Options options = scan_command_line(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(options.mode(), GetParam().mode);
  EXPECT_EQ(options.perline, GetParam().perline);
  EXPECT_EQ(options.gap, GetParam().gap);
}

// Until a number is met, a leading '-' or '/' makes an option, so "-5" leaves perline at 8, while
// " -5" starts with a space and sets it to -5. After that "-2" is a gap of -2 and "-f" a gap of 0.
// The byte 0xC1 is 'A' with its high bit set, and must not pass for that letter.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ScanTest,
    ::testing::Values(
        ScanCase{{}, Mode::kListing, 8, 1}, ScanCase{{"-f"}, Mode::kEncode, 8, 1},
        ScanCase{{"-F"}, Mode::kEncode, 8, 1}, ScanCase{{"/f"}, Mode::kEncode, 8, 1},
        ScanCase{{"/F"}, Mode::kEncode, 8, 1}, ScanCase{{"-A"}, Mode::kDecode, 8, 1},
        ScanCase{{"/a"}, Mode::kDecode, 8, 1}, ScanCase{{"-f", "-a"}, Mode::kDecode, 8, 1},
        ScanCase{{"-a", "-f"}, Mode::kDecode, 8, 1},
        // Only the second character counts.
        ScanCase{{"-fast"}, Mode::kEncode, 8, 1}, ScanCase{{"/abc"}, Mode::kDecode, 8, 1},
        ScanCase{{"-x", "3"}, Mode::kListing, 3, 1}, ScanCase{{"-5"}, Mode::kListing, 8, 1},
        ScanCase{{"-", "/", "4"}, Mode::kListing, 4, 1}, ScanCase{{" -5"}, Mode::kListing, -5, 1},
        ScanCase{{"4", "-2"}, Mode::kListing, 4, -2},
        // Nothing after the first number is an option.
        ScanCase{{"3", "-f"}, Mode::kListing, 3, 0}, ScanCase{{"abc"}, Mode::kListing, 0, 1},
        ScanCase{{""}, Mode::kListing, 0, 1}, ScanCase{{"", "-a"}, Mode::kListing, 0, 0},
        ScanCase{{"-a", "5", "7"}, Mode::kDecode, 5, 7},
        ScanCase{{"2", "3", "-a", "9"}, Mode::kListing, 2, 3},
        ScanCase{{"\xC1", "2"}, Mode::kListing, 0, 2}, ScanCase{{"-\xC1"}, Mode::kListing, 8, 1}));

// A program can be started with no arguments at all, not even its name.
TEST(ScanCommandLine, EmptyArgumentVector) {
  // With a count of 0 even the first entry is null, so it must not be read as a string.
  const char* const argv[] = {nullptr};
  const Options options = scan_command_line(0, argv);
  EXPECT_EQ(options.mode(), Mode::kListing);
  EXPECT_EQ(options.perline, kPerlineDefault);
  EXPECT_EQ(options.gap, kGapDefault);
}

// Thousands of arguments: options that do nothing before the one that
// counts, arguments past gap, and empty ones.
TEST(ScanCommandLine, ThousandsOfArguments) {
  // Taken by value, so the name goes into a copy and the caller's list is unchanged.
  const auto scan = [](std::vector<const char*> args) {
    args.insert(args.begin(), "tapewise");
    return scan_command_line(static_cast<int>(args.size()), args.data());
  };
  std::vector<const char*> options(10000, "/x");
  options.push_back("-A");
  EXPECT_EQ(scan(options).mode(), Mode::kDecode);

  std::vector<const char*> past_gap = {"5", "6"};
  past_gap.insert(past_gap.end(), 10000, "-a");
  const Options numbers = scan(past_gap);
  EXPECT_EQ(numbers.mode(), Mode::kListing);
  EXPECT_EQ(numbers.perline, 5);
  EXPECT_EQ(numbers.gap, 6);

  // The first two empty arguments set perline and gap to 0, which differs from the defaults of 8
  // and 1.
  const Options empty = scan(std::vector<const char*>(10000, ""));
  EXPECT_EQ(empty.mode(), Mode::kListing);
  EXPECT_EQ(empty.perline, 0);
  EXPECT_EQ(empty.gap, 0);
}

}  // namespace
}  // namespace tapewise
