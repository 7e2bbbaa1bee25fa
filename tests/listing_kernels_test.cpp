// Every kernel's listing must be exactly the plain loop's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "listing/block_masks.h"
#include "listing/lister.h"
#include "listing/scatter.h"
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
    for (const int gap : {-1, 0, 1, 2, 3, 7, 8, 30, 31, 32}) {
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

// A block's line ends and word ends, worked out on its masks with carries,
// are those of its frames taken one by one: a line end before a dot that
// follows a binary frame, or a binary frame that follows a dot (skipped
// frames between them or not, the first compared with the line before the
// block), and a word end at every third binary frame.
TEST(BlockMarks, CarriesMarkWhatFramesOneByOneDo) {
  using Line = ListState::Line;
  std::mt19937_64 random(11);
  std::vector<runs::Masks> blocks = {
      {.dots = 0, .binary = 0},
      {.dots = ~std::uint64_t{0}, .binary = 0},
      {.dots = 0, .binary = ~std::uint64_t{0}},
      // . B s s . s B . and the rest skipped
      {.dots = 0b1001'0001, .binary = 0b0100'0010},
      // skipped frames at the start and the end
      {.dots = 0x00F0'0000'0000'0000, .binary = 0x000F'0000'0000'FF00}};
  for (int i = 0; i < 2000; ++i) {
    // Each frame a dot, a binary frame or skipped, evenly or mostly skipped.
    const std::uint64_t kind_bit = random();
    const std::uint64_t shown = i % 2 == 0 ? random() : random() & random() & random();
    blocks.push_back({.dots = shown & kind_bit, .binary = shown & ~kind_bit});
  }
  for (const runs::Masks& masks : blocks) {
    for (const Line line : {Line::kEmpty, Line::kDots, Line::kWords}) {
      for (std::size_t held = 0; held < 3; ++held) {
        std::uint64_t ends = 0;
        std::uint64_t wholes = 0;
        Line last = line;
        std::size_t frames = held;
        for (int frame = 0; frame < 64; ++frame) {
          const std::uint64_t bit = std::uint64_t{1} << frame;
          if ((masks.dots & bit) != 0) {
            if (last == Line::kWords) ends |= bit;
            last = Line::kDots;
          } else if ((masks.binary & bit) != 0) {
            if (last == Line::kDots) ends |= bit;
            last = Line::kWords;
            if (++frames == 3) {
              wholes |= bit;
              frames = 0;
            }
          }
        }
        const runs::Marks marks = runs::marks_by_carries(masks, line, held);
        ASSERT_EQ(marks.ends, ends)
            << std::hex << "dots " << masks.dots << ", binary " << masks.binary << ", line "
            << static_cast<int>(line) << ", held " << held;
        ASSERT_EQ(marks.wholes, wholes)
            << std::hex << "binary " << masks.binary << ", held " << held;
      }
    }
  }
}

}  // namespace
}  // namespace tapewise
