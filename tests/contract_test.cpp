// What every converter promises, on every kernel: its output reaches the
// Sink before write returns, nothing is added after close, a failed Sink is
// never called again, and the loops it runs are its kernel's.
#include "converter.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace tapewise {
namespace {

using test_support::as_bytes;
using test_support::decoding;
using test_support::encoding;
using test_support::from_hex;
using test_support::listing;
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

// close ends the job once; a write after it is refused and adds nothing.
template <class Job>
void expect_closed_for_good(const Job& job, const std::string& input, const char* output) {
  StringSink sink;
  Converter converter(sink, job);
  EXPECT_TRUE(converter.write(as_bytes(input)));
  EXPECT_TRUE(converter.close());
  EXPECT_TRUE(converter.close());
  EXPECT_FALSE(converter.write(as_bytes(input)));
  EXPECT_TRUE(converter.close());
  EXPECT_EQ(to_hex(sink.text), output);
}

TEST_P(Contract, NothingAfterClose) {
  expect_closed_for_good(encoding(kernel()), "a", "31 0B");
  expect_closed_for_good(decoding(kernel()), "\x31", "61");
  expect_closed_for_good(listing(kernel(), 8, 0), std::string(1, '\0'), "2E");
}

// A failed Sink is never called again, and every later call reports it.
TEST_P(Contract, ErrorsAreSticky) {
  const std::string input(3 * Output::kBufferSize, '\x31');
  test_support::CappedSink tape(100);
  Converter encoder(tape, encoding(kernel()));
  EXPECT_FALSE(encoder.write(as_bytes(input)));
  EXPECT_FALSE(encoder.write(as_bytes("b")));
  EXPECT_FALSE(encoder.close());
  EXPECT_EQ(tape.calls_after_failure(), 0);

  test_support::CappedSink text(100);
  Converter decoder(text, decoding(kernel()));
  EXPECT_FALSE(decoder.write(as_bytes(input)));
  EXPECT_FALSE(decoder.close());
  EXPECT_EQ(text.calls_after_failure(), 0);

  test_support::CappedSink listed(100);
  Converter lister(listed, listing(kernel(), 0, 0));
  EXPECT_FALSE(lister.write(as_bytes(input)));
  EXPECT_FALSE(lister.close());
  EXPECT_EQ(listed.calls_after_failure(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kernels, Contract, ::testing::ValuesIn(test_support::kernels()),
                         test_support::KernelName());

// Loops that leave a mark of their own, to show which loop a converter ran.
unsigned char* marked_encode(std::span<const unsigned char> /*text*/, Case& /*state*/,
                             unsigned char* out) {
  *out = 'E';
  return out + 1;
}
unsigned char* marked_decode(std::span<const unsigned char> /*tape*/, Case& /*state*/,
                             unsigned char* out) {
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
