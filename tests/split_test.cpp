// However the input is cut into pieces, each converter writes the same
// bytes as when it gets the input whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/decoder.h"
#include "convert/encoder.h"
#include "listing/lister.h"
#include "test_support.h"

namespace tapewise {
namespace {

using testing::all_bytes;
using testing::convert_split;

// Text with both cases and the shared codes, a punched tape, and every
// byte value, so that each converter crosses every state at a cut.
std::vector<std::string> inputs() {
  std::string tape;
  for (int i = 0; i < 40; ++i) tape += i % 7 == 3 ? std::string("\0\0\xC4", 3) : "\x81\x9F\xBE";
  return {"Hello, World\n@a\bA (x) 12 {y}\r\n", tape + "\x81\x82", all_bytes()};
}

std::vector<std::size_t> every_position(std::size_t size) {
  std::vector<std::size_t> cuts;
  for (std::size_t i = 1; i < size; ++i) cuts.push_back(i);
  return cuts;
}

template <class Converter, class... Args>
void expect_same_at_every_cut(const std::string& input, Args... args) {
  const std::string whole = convert_split<Converter>(input, {}, args...);
  for (std::size_t cut = 0; cut <= input.size(); ++cut) {
    ASSERT_EQ(convert_split<Converter>(input, {cut}, args...), whole) << "cut at " << cut;
  }
  EXPECT_EQ(convert_split<Converter>(input, every_position(input.size()), args...), whole);
}

TEST(Split, EncoderAtEveryPosition) {
  for (const std::string& input : inputs()) expect_same_at_every_cut<Encoder>(input);
}

TEST(Split, DecoderAtEveryPosition) {
  for (const std::string& input : inputs()) expect_same_at_every_cut<Decoder>(input);
}

TEST(Split, ListerAtEveryPosition) {
  for (const std::string& input : inputs()) {
    expect_same_at_every_cut<Lister>(input, 8, 1);
    expect_same_at_every_cut<Lister>(input, 2, 0);
    expect_same_at_every_cut<Lister>(input, 0, 3);
  }
}

// Outputs larger than the converters' buffer, fed whole and in uneven
// pieces, so that the buffer fills in the middle of a piece.
TEST(Split, OutputLargerThanBuffer) {
  std::string text;
  for (int i = 0; text.size() < 3 * Output::kBufferSize; ++i) text += "Ab1 @\b\n"[i % 7];
  std::vector<std::size_t> uneven;
  for (std::size_t cut = 4099; cut < text.size(); cut += 4099 + cut % 13) uneven.push_back(cut);

  const std::string tape = convert_split<Encoder>(text, {});
  EXPECT_EQ(convert_split<Encoder>(text, uneven), tape);
  const std::string decoded = convert_split<Decoder>(tape, {});
  EXPECT_EQ(decoded, text + "@");
  EXPECT_EQ(convert_split<Decoder>(tape, uneven), decoded);
  const std::string listing = convert_split<Lister>(text, {}, 8, 1);
  EXPECT_EQ(convert_split<Lister>(text, uneven, 8, 1), listing);
}

// A failed Sink is never called again, and every later write reports it.
TEST(Split, ErrorsAreSticky) {
  const std::string input(3 * Output::kBufferSize, 'a');
  testing::FailingSink encoder_sink(100);
  Encoder encoder(encoder_sink);
  EXPECT_FALSE(encoder.write(testing::as_bytes(input)));
  EXPECT_FALSE(encoder.write(testing::as_bytes("b")));
  EXPECT_FALSE(encoder.close());
  EXPECT_EQ(encoder_sink.calls_after_failure, 0);

  testing::FailingSink decoder_sink(100);
  Decoder decoder(decoder_sink);
  EXPECT_FALSE(decoder.write(testing::as_bytes(std::string(3 * Output::kBufferSize, '\x31'))));
  EXPECT_FALSE(decoder.close());
  EXPECT_EQ(decoder_sink.calls_after_failure, 0);
}

}  // namespace
}  // namespace tapewise
