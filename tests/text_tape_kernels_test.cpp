// Every kernel's own loops for text and tape must write exactly what the
// plain loops write, byte for byte, with the same case carried out and the
// same frames counted, for
// every byte value, from either case, wherever the bytes fall in a 64-byte
// block and wherever a piece ends; and they store nothing past the room they
// are given and their over_store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "kernel/kernels.h"
#include "test_support.h"
#include "text_tape/decoder.h"
#include "text_tape/encoder.h"

namespace tapewise {
namespace {

using test_support::as_bytes;
using test_support::printable;

// What a loop wrote, the case it ended in, and what it counted: the shift
// frames an encoder punched, or a decoder's DecodeTally.
template <class Tally>
struct Run {
  std::string out;
  Case state;
  Tally tally;
};

// Bytes past the room a loop may store into, that must come through each
// call as they were.
constexpr std::size_t kCanary = 64;
constexpr unsigned char kCanaryByte = 0xA5;

// Runs a loop over the input from the given case, into a buffer with just
// the room the Output gives it for most_per_byte and the kernel's
// over_store, and a canary after it that no store may reach.
template <class Loop, class Tally = std::conditional_t<std::is_same_v<Loop, EncodeLoop>,
                                                       std::uint64_t, DecodeTally>>
Run<Tally> run(Loop loop, const std::string& input, Case state, std::size_t most_per_byte,
               std::size_t over_store) {
  const std::size_t room = most_per_byte * input.size() + over_store;
  std::vector<unsigned char> buffer(room + kCanary, kCanaryByte);
  Tally tally{};
  const unsigned char* end = loop(as_bytes(input), state, buffer.data(), tally);
  EXPECT_EQ(
      std::count(buffer.begin() + static_cast<std::ptrdiff_t>(room), buffer.end(), kCanaryByte),
      static_cast<std::ptrdiff_t>(kCanary))
      << "stored past its room and over_store of " << over_store;
  return {std::string(reinterpret_cast<const char*>(buffer.data()),
                      static_cast<std::size_t>(end - buffer.data())),
          state, tally};
}

// Every byte value at every place in a block, and runs of each of the
// bytes that change or end the case: shifts, capitals, shared codes.
std::vector<std::string> inputs() {
  std::vector<std::string> all;
  for (int offset = 0; offset < 64; ++offset) {
    std::string bytes(static_cast<std::size_t>(offset), 'a');
    bytes += test_support::all_bytes();
    bytes += test_support::all_bytes();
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

class Loops : public test_support::EveryKernel {};

template <class Loop>
void expect_same_as_plain(Loop loop, Loop plain, std::size_t most_per_byte,
                          std::size_t plain_over_store, std::size_t over_store) {
  for (const std::string& input : inputs()) {
    for (const Case state : {Case::kLower, Case::kUpper}) {
      const auto want = run(plain, input, state, most_per_byte, plain_over_store);
      const auto got = run(loop, input, state, most_per_byte, over_store);
      ASSERT_EQ(test_support::to_hex(got.out), test_support::to_hex(want.out)) << printable(input);
      ASSERT_EQ(got.state, want.state) << printable(input);
      ASSERT_TRUE(got.tally == want.tally) << printable(input);
    }
  }
}

TEST_P(Loops, EncoderMatchesPlainLoop) {
  expect_same_as_plain(kernel().encode, EncodeLoop{encode_plain}, kMostFramesPerByte,
                       kEncodePlainOverStore, kernel().over_store);
}

TEST_P(Loops, DecoderMatchesPlainLoop) {
  expect_same_as_plain(kernel().decode, DecodeLoop{decode_plain}, 1, kDecodePlainOverStore,
                       kernel().over_store);
}

// The plain loops themselves keep to their over_store, on every processor.
TEST(PlainLoops, StoreWithinTheirOverStore) {
  for (const std::string& input : inputs()) {
    for (const Case state : {Case::kLower, Case::kUpper}) {
      run(EncodeLoop{encode_plain}, input, state, kMostFramesPerByte, kEncodePlainOverStore);
      run(DecodeLoop{decode_plain}, input, state, 1, kDecodePlainOverStore);
    }
  }
}

// The kernels with text and tape loops of their own; the others run the
// plain loops, which the literal cases in text_tape_test.cpp check. There
// are none where every kernel runs the plain loops.
std::vector<const Kernel*> vector_kernels() {
  std::vector<const Kernel*> kernels;
  for (const Kernel* kernel : test_support::kernels()) {
    if (kernel->encode != EncodeLoop{encode_plain} || kernel->decode != DecodeLoop{decode_plain}) {
      kernels.push_back(kernel);
    }
  }
  return kernels;
}

INSTANTIATE_TEST_SUITE_P(Kernels, Loops, ::testing::ValuesIn(vector_kernels()),
                         test_support::KernelName());
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Loops);

}  // namespace
}  // namespace tapewise
