// Every kernel's listing must be exactly the plain loop's.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "listing/lister.h"
#include "test_support.h"

namespace tapewise {
namespace {

using test_support::convert;
using test_support::from_hex;
using test_support::repeat;

const std::string kWord = from_hex("81 82 83");  // 010203
const std::string kBlank(1, '\0');

class ListLoops : public test_support::EveryKernel {};

// Every kernel's loop must list exactly as the plain loop does, for every
// line limit and line end, wherever the runs and the words fall across its
// blocks of 64 frames, its eight words at a time, and the pieces of input.
TEST_P(ListLoops, MatchesPlainLoop) {
  std::vector<std::string> tapes = {test_support::all_bytes() + test_support::all_bytes(),
                                    std::string(200, '\0') + repeat(kWord, 100) + "\x81\x82",
                                    repeat(kWord + kBlank, 50) + repeat("\xC1" + kWord, 30)};
  const std::string frames("\x00\x00\x7F\x81\x82\x83\xBF\xC5", 8);
  std::mt19937 random(7);
  for (int i = 0; i < 100; ++i) {
    // Long runs of one kind of frame and short mixtures, in turn.
    std::string tape;
    while (tape.size() < random() % 700) {
      tape.append(i % 2 == 0 ? random() % 90 + 1 : 1, frames[random() % frames.size()]);
    }
    tapes.push_back(tape);
  }
  for (int i = 0; i < 20; ++i) {
    // A binary tape: blocks of words of any frames, now and then a skipped
    // frame among them, and blank tape between the blocks.
    std::string tape;
    while (tape.size() < 2000) {
      tape.append(random() % 20, '\0');
      for (std::size_t n = random() % 600; n > 0; --n) {
        if (random() % 300 == 0) tape += static_cast<char>(0xC0 | (random() & 0x3F));
        tape += static_cast<char>(0x80 | (random() & 0x3F));
      }
    }
    tapes.push_back(tape);
  }
  const auto random_bytes = [&random](std::size_t size) {
    std::string bytes(size, '\0');
    for (char& frame : bytes) frame = static_cast<char>(random());
    return bytes;
  };
  for (int i = 0; i < 10; ++i) {
    // Random bytes: runs of one kind are a frame or two long.
    tapes.push_back(random_bytes(1000 + random() % 500));
  }
  // Busy blocks, of runs a frame or two long, then lines that fill: a line
  // end's place shows whether the column the block left is right. The busy
  // part begins a block of 64 frames, and shares it with what follows or
  // fills it.
  const std::string busy[] = {
      repeat(from_hex("00 81 82 83"), 8), repeat(from_hex("81 00 82 83"), 16),
      repeat(from_hex("00 C1 81 82 00 83"), 7), random_bytes(64), random_bytes(100)};
  const std::string filling[] = {std::string(200, '\0'), repeat(kWord, 300),
                                 repeat(kBlank + kWord, 100)};
  for (const std::string& block : busy) {
    for (const std::string& line : filling) tapes.push_back(repeat(block + line, 2));
  }
  for (const int perline : {-3, 0, 1, 2, 6, 7, 8, 9, 15, 16, 100}) {
    for (const int gap : {-1, 0, 1, 2, 30, 31, 32}) {
      for (const std::string& tape : tapes) {
        const std::string plain = convert(tapewise::Listing(list_plain, perline, gap), tape);
        const std::size_t cut = tape.size() / 3;
        ASSERT_EQ(
            convert(listing(kernel(), perline, gap), tape, {cut, std::min(cut + 37, tape.size())}),
            plain)
            << "perline " << perline << ", gap " << gap << ": " << test_support::to_hex(tape);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ListLoops, ::testing::ValuesIn(test_support::kernels()),
                         test_support::KernelName());

}  // namespace
}  // namespace tapewise
