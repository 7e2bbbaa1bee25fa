// The vector loops must write exactly what the plain loops write, byte for
// byte and with the same case carried out, for every byte value, from
// either case, wherever the bytes fall in a 64-byte block and wherever a
// piece ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "convert/decoder.h"
#include "convert/encoder.h"
#include "output.h"
#include "test_support.h"

namespace tapewise {
namespace {

using testing::as_bytes;
using testing::printable;

struct Run {
  std::string out;
  Case state;
};

// Runs a loop over the input from the given case, into a buffer with the
// room the Output gives it.
template <class Loop>
Run run(Loop loop, const std::string& input, Case state) {
  std::vector<unsigned char> buffer(2 * input.size() + Output::kOverhang);
  const unsigned char* end = loop(as_bytes(input), state, buffer.data());
  return {std::string(reinterpret_cast<const char*>(buffer.data()),
                      static_cast<std::size_t>(end - buffer.data())),
          state};
}

// Every byte value at every place in a block, and runs of each of the
// bytes that change or end the case: shifts, capitals, shared codes.
std::vector<std::string> inputs() {
  std::vector<std::string> all;
  for (int offset = 0; offset < 64; ++offset) {
    std::string bytes(static_cast<std::size_t>(offset), 'a');
    bytes += testing::all_bytes();
    bytes += testing::all_bytes();
    all.push_back(bytes);
  }
  // Random mixtures of the bytes that matter most, long and short: some with
  // bytes that have no code or are no text frame, some with none of them
  // (the encoder has a way of its own for text that is all characters).
  using namespace std::string_literals;
  const std::string with_drops =
      "aZ@\b \t\n\r$1!:\xBA\xBC\xBF\x31\xB1\x0B\x80\x00\x8A\xFF\x7F\x40"s;
  const std::string characters = "aZ@\b \t\n1!:(\"";
  std::mt19937 random(2026);
  for (int i = 0; i < 800; ++i) {
    const std::string& alphabet = i % 2 == 0 ? with_drops : characters;
    std::string bytes(random() % 300, ' ');
    for (char& c : bytes) c = alphabet[random() % alphabet.size()];
    all.push_back(bytes);
  }
  // Long runs with no change of case at all, and a change at the very end.
  all.push_back(std::string(200, 'a') + "A");
  all.push_back(std::string(200, 'A') + "a");
  all.push_back(std::string(200, '\xBC') + "\x31");
  return all;
}

template <class Loop>
void expect_same_as_plain(Loop vector, Loop plain) {
  if (vector == nullptr) GTEST_SKIP() << "no vector loop on this machine";
  for (const std::string& input : inputs()) {
    for (const Case state : {Case::kLower, Case::kUpper}) {
      const auto want = run(plain, input, state);
      const auto got = run(vector, input, state);
      ASSERT_EQ(testing::to_hex(got.out), testing::to_hex(want.out)) << printable(input);
      ASSERT_EQ(got.state, want.state) << printable(input);
    }
  }
}

TEST(Vector, EncoderMatchesPlainLoop) {
  expect_same_as_plain(vector_encode_loop(), EncodeLoop{encode_plain});
}

TEST(Vector, DecoderMatchesPlainLoop) {
  expect_same_as_plain(vector_decode_loop(), DecodeLoop{decode_plain});
}

}  // namespace
}  // namespace tapewise
