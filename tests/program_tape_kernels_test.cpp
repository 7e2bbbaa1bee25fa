// Every kernel's loop for a block's words must make the words and the sum
// that the word-at-a-time loop makes, and a reader on it must read every
// tape as a reader on that loop does.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "program/program_reading.h"
#include "tapewise/program_tape.h"
#include "test_support.h"

namespace tapewise {
namespace {

class ProgramWordsLoops : public test_support::EveryKernel {};

// Frames with bit 7 and any other bits, now and then one without, in a
// buffer that ends where the words do, so that a load past it is a read out
// of bounds under the sanitizers.
TEST_P(ProgramWordsLoops, MakesTheWordsAndSumOfThePlainLoop) {
  std::mt19937 random(5);
  for (std::size_t words = 0; words < 80; ++words) {
    for (const std::size_t slack : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
      std::vector<unsigned char> frames(3 * words + slack);
      for (unsigned char& frame : frames) frame = static_cast<unsigned char>(0x80 | random());
      if (words > 0 && random() % 2 == 0) frames[random() % (3 * words)] &= 0x7F;
      std::vector<std::uint32_t> expected(words + 1, 0xDEAD);
      std::vector<std::uint32_t> actual(words + 1, 0xDEAD);
      std::uint64_t expected_sum = 7;
      std::uint64_t actual_sum = 7;
      const std::size_t made =
          program_words_plain(frames.data(), frames.size(), expected.data(), words, expected_sum);
      ASSERT_EQ(
          kernel().program_words(frames.data(), frames.size(), actual.data(), words, actual_sum),
          made)
          << words << " words";
      ASSERT_EQ(actual_sum, expected_sum) << words << " words";
      ASSERT_EQ(actual, expected) << words << " words";
    }
  }
  // All ones: the lanes' sums at their largest. 4095 words of 777777.
  std::vector<unsigned char> ones(std::size_t{3} * 4095, 0xBF);
  std::vector<std::uint32_t> out(4095);
  std::uint64_t sum = 0;
  EXPECT_EQ(kernel().program_words(ones.data(), ones.size(), out.data(), 4095, sum), 4095U);
  EXPECT_EQ(sum, 4095ULL * 0777777);
  EXPECT_EQ(out.back(), 0777777U);
  // The frames 9A 88 80 8A 9C AE, then 05 without bit 7: two words.
  const unsigned char two[] = {0x9A, 0x88, 0x80, 0x8A, 0x9C, 0xAE, 0x05, 0x80, 0x80};
  std::uint32_t words[3] = {};
  sum = 0;
  EXPECT_EQ(kernel().program_words(two, sizeof two, words, 3, sum), 2U);
  EXPECT_EQ(words[0], 0321000U);
  EXPECT_EQ(words[1], 0123456U);
  EXPECT_EQ(sum, 0444456U);
}

class Transcript final : public ProgramListener {
 public:
  void part(const ProgramPart& part) override {
    text += std::to_string(part.number) + " " + std::to_string(part.first_frame) + " " +
            std::to_string(part.end_frame) + " " + std::to_string(part.checksum_computed) + "\n";
  }
  void fault(const ProgramFault& fault) override { text += describe(fault) + "\n"; }
  std::string text;
};

// Long blocks with blank frames here and there, so that the fast loop
// starts and stops inside them, read in pieces of every size.
TEST_P(ProgramWordsLoops, ReaderReadsAsOnThePlainLoop) {
  std::mt19937 random(6);
  for (int round = 0; round < 40; ++round) {
    ProgramMemory memory;
    for (std::uint32_t w = 0; w < 2000; ++w) memory.load(random() % 07777, random() & 0777777);
    std::string tape =
        punch_blocks(std::string(3, '\0') + "\xB0\x81\x80", memory, 0200, 1 + random() % 600, 10);
    for (int holes = static_cast<int>(random() % 20); holes > 0; --holes) {
      const std::size_t at = random() % tape.size();
      if (random() % 2 == 0) {
        tape.insert(at, 1, '\0');
      } else {
        tape[at] = static_cast<char>(tape[at] ^ (1 << (random() % 8)));
      }
    }
    const std::size_t piece = 1 + random() % 5000;
    const auto read = [&](ProgramWordsLoop loop) {
      Transcript heard;
      ProgramReading reading(heard, 2, loop);
      for (std::size_t at = 0; at < tape.size(); at += piece) {
        const std::size_t size = std::min(piece, tape.size() - at);
        reading.write(reinterpret_cast<const unsigned char*>(tape.data()) + at, size);
      }
      reading.close();
      std::string words;
      for (std::uint32_t address = 0; address < kFieldWords; ++address) {
        if (reading.memory().loaded(address))
          words += std::to_string(reading.memory().word(address)) + " ";
      }
      return heard.text + words;
    };
    ASSERT_EQ(read(kernel().program_words), read(program_words_plain)) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ProgramWordsLoops, ::testing::ValuesIn(test_support::kernels()),
                         test_support::KernelName());

}  // namespace
}  // namespace tapewise
