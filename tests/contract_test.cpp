// What every converter promises, on every kernel: its output reaches the
// Sink before write returns, nothing is added after close, a failed Sink is
// never called again, the Sink never gets an empty piece, and the loops it
// runs are its kernel's.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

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
  StringSink tape;
  Converter encoder(tape, encoding(kernel()));
  ASSERT_TRUE(encoder.write(as_bytes("a")));
  EXPECT_EQ(to_hex(tape.text), "31");
  ASSERT_TRUE(encoder.write(as_bytes("B")));
  EXPECT_EQ(to_hex(tape.text), "31 BC 32");

  StringSink text;
  Converter decoder(text, decoding(kernel()));
  ASSERT_TRUE(decoder.write(as_bytes(from_hex("BC 31"))));
  EXPECT_EQ(text.text, "A");

  StringSink listed;
  Converter lister(listed, listing(kernel()));
  ASSERT_TRUE(lister.write(as_bytes(from_hex("81 82 83"))));
  EXPECT_EQ(listed.text, "010203  ");
  ASSERT_TRUE(lister.write(as_bytes(from_hex("00"))));
  EXPECT_EQ(listed.text, "010203  \n\n.");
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
}

TEST(Handles, NothingAfterClose) {
  expect_closed_for_good<Encoder>(kEncoderClosed);
  expect_closed_for_good<Decoder>(kDecoderClosed);
  expect_closed_for_good<Lister>(kListerClosed, 8, 0);
}

// A failed Sink is never called again, and every later call reports it.
TEST_P(Contract, ErrorsAreSticky) {
  const std::string input(3 * Output::kBufferSize, '\x31');
  const NamedJob jobs[] = {{"encoder", encoding(kernel())},
                           {"decoder", decoding(kernel())},
                           {"lister", listing(kernel(), 0, 0)}};
  for (const NamedJob& job : jobs) {
    SCOPED_TRACE(job.name);
    std::visit(
        [&input](const auto& how) {
          CappedSink sink(100);
          Converter converter(sink, how);
          EXPECT_FALSE(converter.write(as_bytes(input)));
          EXPECT_FALSE(converter.write(as_bytes("b")));
          EXPECT_FALSE(converter.close());
          EXPECT_TRUE(sink.failed());
          EXPECT_EQ(sink.calls_after_failure(), 0);
        },
        job.job);
  }
}

// A Sink is never handed an empty piece: a write or a close that makes
// nothing calls no Sink at all.
TEST_P(Contract, SinkNeverGetsAnEmptyPiece) {
  // Inputs that make nothing: bytes without a code, blank tape and shifts,
  // skipped frames; then one that makes something.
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

TEST(Converter, RunsTheLoopItWasGiven) {
  EXPECT_EQ(test_support::convert(Encoding(marked_encode), "x"), "E\x0B");
  EXPECT_EQ(test_support::convert(Decoding(marked_decode), "x"), "D");
  EXPECT_EQ(test_support::convert(Listing(marked_list, 8, 1), "x"), "L");
}

}  // namespace
}  // namespace tapewise
