// The library as its users meet it, through <tapewise/tapewise.h> alone:
// the whole-buffer conversions give what the program writes, and the
// converters are small handles that move, refuse writes after close, and
// take a std::string as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tapewise/tapewise.h"
#include "test_support.h"

namespace tapewise {
namespace {

using test_support::all_bytes;
using test_support::from_hex;
using test_support::printable;

const std::string kHelloTape = from_hex("BC 38 BA B5 23 23 26 9B 80 BC 16 BA 26 29 23 34 BF 0B");

struct KnownCase {
  const char* name;
  std::function<std::string(std::string_view)> convert;
  std::string input;
  std::string output;
  friend void PrintTo(const KnownCase& c, std::ostream* os) { *os << c.name; }
};

class KnownTest : public ::testing::TestWithParam<KnownCase> {};

// The functions of one input, picked out of their overloads.
const auto kEncode = static_cast<std::string (*)(std::string_view)>(encode);
const auto kDecode = static_cast<std::string (*)(std::string_view)>(decode);

TEST_P(KnownTest, Output) {
  const KnownCase& c = GetParam();
  EXPECT_EQ(printable(c.convert(c.input)), printable(c.output));
}

INSTANTIATE_TEST_SUITE_P(
    WholeBuffers, KnownTest,
    ::testing::Values(KnownCase{"EncodeEmptyIsTheClosingFrame", kEncode, "", "\x0B"},
                      KnownCase{"EncodeHelloWorld", kEncode, "Hello, World\n", kHelloTape},
                      KnownCase{"DecodeEmpty", kDecode, "", ""},
                      KnownCase{"DecodeHelloWorld", kDecode, kHelloTape, "Hello, World\n@"},
                      KnownCase{"ListDefaults", [](std::string_view tape) { return list(tape); },
                                from_hex("00 00 00 81 82 83 BF BF BF C0 A0 80 85 00 00"),
                                "...\n\n010203  777777  400005  \n\n.."},
                      KnownCase{"ListPerlineAndGap",
                                [](std::string_view tape) { return list(tape, 2, 0); },
                                from_hex("81 82 83 80 80 80 BF BF BF 80 80 80 00 00 81 82 83"),
                                "010203  000000  777777\n000000  \n..\n010203  "}),
    [](const auto& test) { return test.param.name; });

template <class Converter, class... Args>
std::string stream(std::string_view input, Args... args) {
  StringSink sink;
  Converter converter(sink, args...);
  converter.write(input.substr(0, input.size() / 2));
  converter.write(input.substr(input.size() / 2));
  converter.close();
  return sink.text;
}

// More than one buffer of every byte value, so that the output is flushed
// on the way and the zero bytes are kept.
TEST(WholeBuffer, SameAsStreaming) {
  std::string input;
  while (input.size() <= (std::size_t{64} << 10)) input += all_bytes();
  EXPECT_EQ(encode(input), stream<Encoder>(input));
  EXPECT_EQ(decode(input), stream<Decoder>(input));
  EXPECT_EQ(list(input), stream<Lister>(input));
  EXPECT_EQ(list(input, 3, 2), stream<Lister>(input, 3, 2));
  EXPECT_EQ(list(input, 0, -1), stream<Lister>(input, 0, -1));
}

template <class Converter>
constexpr bool kIsHandle = sizeof(Converter) <= 64 &&
                           std::is_nothrow_move_constructible_v<
                               Converter>&& std::is_nothrow_move_assignable_v<Converter> &&
                           !std::is_copy_constructible_v<Converter> &&
                           !std::is_copy_assignable_v<Converter>;
static_assert(kIsHandle<Encoder> && kIsHandle<Decoder> && kIsHandle<Lister>);

// A moved converter goes on where it was; the one it was moved from does
// nothing and says so.
TEST(Handles, MoveCarriesTheState) {
  StringSink sink;
  Encoder first(sink);
  const std::string text = "A";
  ASSERT_TRUE(first.write(text));  // a std::string as it is
  Encoder second(std::move(first));
  EXPECT_TRUE(second.write(std::string_view("b")));
  EXPECT_EQ(second.counts().input_bytes, 2U);  // the counts move with the rest
  // NOLINTBEGIN(bugprone-use-after-move,clang-analyzer-cplusplus.Move): that is the point
  EXPECT_FALSE(first.write("c"));
  EXPECT_FALSE(first.close());
  EXPECT_EQ(first.counts().input_bytes, 0U);
  // NOLINTEND(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
  Encoder third(sink);
  third = std::move(second);
  const unsigned char frame = 'c';
  EXPECT_TRUE(third.write(&frame, 1));
  EXPECT_TRUE(third.close());
  EXPECT_EQ(test_support::to_hex(sink.text), "BC 31 BA 32 B3 0B");
}

// Which kernel the environment picks is the program's tests' business; here,
// that the names hang together whatever it picked.
TEST(KernelNames, InUseIsOneThisProcessorRuns) {
  const std::vector<std::string_view> runs = kernels();
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.back(), std::string_view("plain"));
  EXPECT_EQ(std::set<std::string_view>(runs.begin(), runs.end()).size(), runs.size());
  EXPECT_NE(std::find(runs.begin(), runs.end(), kernel()), runs.end()) << kernel();
}

// The version is the project's, as CMake has it, in the function and in
// the macros alike.
TEST(Version, IsTheProjectVersion) {
  EXPECT_STREQ(version(), TAPEWISE_PROJECT_VERSION);
  EXPECT_EQ(std::to_string(TAPEWISE_VERSION_MAJOR) + "." + std::to_string(TAPEWISE_VERSION_MINOR) +
                "." + std::to_string(TAPEWISE_VERSION_PATCH),
            TAPEWISE_PROJECT_VERSION);
}

}  // namespace
}  // namespace tapewise
