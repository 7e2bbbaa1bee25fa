// The whole-buffer conversions of <tapewise/tapewise.h> give what the program
// writes: known tapes, texts and listings, and the streaming converters'
// output on an input longer than their buffer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "tapewise/tapewise.h"
#include "test_support.h"

namespace tapewise {
namespace {

using testing::all_bytes;
using testing::convert;
using testing::from_hex;
using testing::printable;

const std::string kHelloTape = from_hex("BC 38 BA B5 23 23 26 9B 80 BC 16 BA 26 29 23 34 BF 0B");

struct KnownCase {
  const char* name;
  std::function<std::string(std::string_view)> convert;
  std::string input;
  std::string output;
  friend void PrintTo(const KnownCase& c, std::ostream* os) { *os << c.name; }
};

class KnownTest : public ::testing::TestWithParam<KnownCase> {};

TEST_P(KnownTest, Output) {
  const KnownCase& c = GetParam();
  EXPECT_EQ(printable(c.convert(c.input)), printable(c.output));
}

INSTANTIATE_TEST_SUITE_P(
    WholeBuffers, KnownTest,
    ::testing::Values(KnownCase{"EncodeEmptyIsTheClosingFrame", encode, "", "\x0B"},
                      KnownCase{"EncodeHelloWorld", encode, "Hello, World\n", kHelloTape},
                      KnownCase{"DecodeEmpty", decode, "", ""},
                      KnownCase{"DecodeHelloWorld", decode, kHelloTape, "Hello, World\n@"},
                      KnownCase{"ListDefaults", [](std::string_view tape) { return list(tape); },
                                from_hex("00 00 00 81 82 83 BF BF BF C0 A0 80 85 00 00"),
                                "...\n\n010203  777777  400005  \n\n.."},
                      KnownCase{"ListPerlineAndGap",
                                [](std::string_view tape) { return list(tape, 2, 0); },
                                from_hex("81 82 83 80 80 80 BF BF BF 80 80 80 00 00 81 82 83"),
                                "010203  000000  777777\n000000  \n..\n010203  "}),
    [](const auto& test) { return test.param.name; });

// More than one buffer of every byte value, so that the output is flushed
// on the way and the zero bytes are kept.
TEST(WholeBuffer, SameAsStreaming) {
  std::string input;
  while (input.size() <= Output::kBufferSize) input += all_bytes();
  EXPECT_EQ(encode(input), convert<Encoder>(input));
  EXPECT_EQ(decode(input), convert<Decoder>(input));
  EXPECT_EQ(list(input), convert<Lister>(input));
  EXPECT_EQ(list(input, 3, 2), convert<Lister>(input, 3, 2));
  EXPECT_EQ(list(input, 0, -1), convert<Lister>(input, 0, -1));
}

}  // namespace
}  // namespace tapewise
