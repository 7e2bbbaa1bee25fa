// What every converter promises, on every kernel: its output reaches the
// Sink before write returns, nothing is added after close, a failed Sink is
// never called again, the Sink never gets an empty piece, and the loops it
// runs are its kernel's.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "converter.h"
#include "tapewise/tapewise.h"
#include "test_support.h"

namespace tapewise {
namespace {

using test_support::as_bytes;
using test_support::CappedSink;
using test_support::from_hex;
using test_support::NamedJob;
using test_support::to_hex;

class Contract : public test_support::EveryKernel {};

// Each piece's output is in the Sink as soon as write returns, so that a
// pipeline keeps moving while the input trickles in.
TEST_P(Contract, WriteHandsItsOutputToTheSink) {
  struct Step {
    std::string piece;
    std::string output;  // all of it so far
  };
  struct Case {
    NamedJob job;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {{"encoder", encoding(kernel())}, {{"a", from_hex("31")}, {"B", from_hex("31 BC 32")}}},
      {{"decoder", decoding(kernel())}, {{from_hex("BC 31"), "A"}}},
      {{"lister", listing(kernel())},
       {{from_hex("81 82 83"), "010203  "}, {from_hex("00"), "010203  \n\n."}}},
      // A word's frames go once the byte after it is read.
      {{"unlister", unlisting(kernel())}, {{"010203", ""}, {" .", from_hex("81 82 83 00")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job.name);
    std::visit(
        [&c](const auto& how) {
          StringSink sink;
          Converter converter(sink, how);
          for (const Step& step : c.steps) {
            ASSERT_TRUE(converter.write(as_bytes(step.piece)));
            EXPECT_EQ(to_hex(sink.text), to_hex(step.output));
          }
        },
        c.job.job);
  }
}

// What each job writes for its input, closed. close ends the job once; a
// write after it is refused and adds nothing. The converters of the public
// header keep the same promise.
struct ClosedCase {
  std::string input;
  const char* output;
};
const ClosedCase kEncoderClosed{"a", "31 0B"};
const ClosedCase kDecoderClosed{"\x31", "61"};
const ClosedCase kListerClosed{std::string(1, '\0'), "2E"};  // perline 8, gap 0
// The last word needs no byte after it.
const ClosedCase kUnlisterClosed{"777777", "BF BF BF"};

template <class Converter, class... Args>
void expect_closed_for_good(const ClosedCase& c, const Args&... args) {
  StringSink sink;
  Converter converter(sink, args...);
  const auto write = [&converter](std::string_view input) {
    if constexpr (requires { converter.write(as_bytes(input)); }) {
      return converter.write(as_bytes(input));
    } else {
      return converter.write(input);
    }
  };
  EXPECT_TRUE(write(c.input));
  EXPECT_TRUE(converter.close());
  EXPECT_TRUE(converter.close());
  EXPECT_FALSE(write(c.input));
  EXPECT_TRUE(converter.close());
  EXPECT_EQ(to_hex(sink.text), c.output);
}

TEST_P(Contract, NothingAfterClose) {
  expect_closed_for_good<Converter<Encoding>>(kEncoderClosed, encoding(kernel()));
  expect_closed_for_good<Converter<Decoding>>(kDecoderClosed, decoding(kernel()));
  expect_closed_for_good<Converter<Listing>>(kListerClosed, listing(kernel(), 8, 0));
  expect_closed_for_good<Converter<Unlisting>>(kUnlisterClosed, unlisting(kernel()));
}

TEST(Handles, NothingAfterClose) {
  expect_closed_for_good<Encoder>(kEncoderClosed);
  expect_closed_for_good<Decoder>(kDecoderClosed);
  expect_closed_for_good<Lister>(kListerClosed, 8, 0);
  expect_closed_for_good<Unlister>(kUnlisterClosed);
}

// A failed Sink is never called again, and every later call reports it;
// what it took is the start of the output.
TEST_P(Contract, ErrorsAreSticky) {
  struct Case {
    NamedJob job;
    std::string input;  // more output than the Output's buffer holds
    std::string more;
  };
  std::string words;
  while (words.size() < 3 * Output::kBufferSize) words += "777777  010203\n\n";
  const Case cases[] = {
      {{"encoder", encoding(kernel())}, std::string(3 * Output::kBufferSize, '\x31'), "b"},
      {{"decoder", decoding(kernel())}, std::string(3 * Output::kBufferSize, '\x31'), "b"},
      {{"lister", listing(kernel(), 0, 0)}, std::string(3 * Output::kBufferSize, '\x31'), "b"},
      {{"unlister", unlisting(kernel())}, words, "010203 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job.name);
    std::visit(
        [&c](const auto& how) {
          const std::string whole = test_support::convert(how, c.input);
          ASSERT_GT(whole.size(), Output::kBufferSize);
          CappedSink sink(100);
          Converter converter(sink, how);
          EXPECT_FALSE(converter.write(as_bytes(c.input)));
          EXPECT_FALSE(converter.write(as_bytes(c.more)));
          EXPECT_FALSE(converter.close());
          EXPECT_TRUE(sink.failed());
          EXPECT_EQ(sink.calls_after_failure(), 0);
          EXPECT_TRUE(whole.starts_with(sink.text()));
          // The listing itself did not go wrong.
          if constexpr (std::is_same_v<std::decay_t<decltype(how)>, Unlisting>) {
            EXPECT_FALSE(converter.job().state.error.has_value());
          }
        },
        c.job.job);
  }
}

// A Sink is never handed an empty piece: a write or a close that makes
// nothing calls no Sink at all.
TEST_P(Contract, SinkNeverGetsAnEmptyPiece) {
  // Inputs that make nothing: bytes without a code, blank tape and shifts,
  // skipped frames, the bytes between a listing's items; then one that
  // makes something.
  struct Case {
    NamedJob job;
    std::string nothing;
    std::string something;
    const char* output;
  };
  const Case cases[] = {
      {{"encoder", encoding(kernel())}, std::string("$*\0\r\x7F", 5), "a", "31 0B"},
      {{"decoder", decoding(kernel())}, from_hex("00 BC BA B1 40"), "\x31", "61"},
      {{"lister", listing(kernel(), 8, 0)},
       from_hex("C0 FF D5 81 82"),
       "\x83",
       "30 31 30 32 30 33 20 20"},
      {{"unlister", unlisting(kernel())}, " \t\r\n\n", "010203\n", "81 82 83"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job.name);
    std::visit(
        [&c](const auto& how) {
          test_support::NoEmptyPiecesSink sink;
          Converter converter(sink, how);
          EXPECT_TRUE(converter.write(as_bytes("")));
          EXPECT_TRUE(converter.write(as_bytes(c.nothing)));
          EXPECT_EQ(sink.text, "");
          EXPECT_TRUE(converter.write(as_bytes(c.something)));
          EXPECT_TRUE(converter.write(as_bytes(c.nothing)));
          EXPECT_TRUE(converter.close());
          EXPECT_TRUE(converter.close());
          EXPECT_FALSE(converter.write(as_bytes(c.something)));
          EXPECT_EQ(to_hex(sink.text), c.output);
        },
        c.job.job);
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, Contract, ::testing::ValuesIn(test_support::kernels()),
                         test_support::KernelName());

// Loops that leave a mark of their own, to show which loop a converter ran.
unsigned char* marked_encode(std::span<const unsigned char> /*text*/, Case& /*state*/,
                             unsigned char* out, std::uint64_t& /*shift_frames*/) {
  *out = 'E';
  return out + 1;
}
unsigned char* marked_decode(std::span<const unsigned char> /*tape*/, Case& /*state*/,
                             unsigned char* out, DecodeTally& /*tally*/) {
  *out = 'D';
  return out + 1;
}
void marked_list(ListState& /*state*/, std::span<const unsigned char> /*tape*/, Output& out) {
  out.put('L');
}
unsigned char* marked_unlist(UnlistState& /*state*/, std::span<const unsigned char> /*listing*/,
                             unsigned char* out) {
  *out = 'U';
  return out + 1;
}

TEST(Converter, RunsTheLoopItWasGiven) {
  EXPECT_EQ(test_support::convert(Encoding(marked_encode), "x"), "E\x0B");
  EXPECT_EQ(test_support::convert(Decoding(marked_decode), "x"), "D");
  EXPECT_EQ(test_support::convert(Listing(marked_list, 8, 1), "x"), "L");
  EXPECT_EQ(test_support::convert(Unlisting(marked_unlist), "x"), "U");
}

// The job made for a kernel runs that kernel's loop.
TEST_P(Contract, JobsRunTheKernelsLoops) {
  EXPECT_EQ(encoding(kernel()).loop, kernel().encode);
  EXPECT_EQ(decoding(kernel()).loop, kernel().decode);
  EXPECT_EQ(listing(kernel()).loop, kernel().list);
  EXPECT_EQ(unlisting(kernel()).loop, kernel().unlist);
}

}  // namespace
}  // namespace tapewise
