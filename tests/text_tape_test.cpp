// Text to tape and tape to text, on every kernel this processor runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"
#include "text_tape/decoder.h"
#include "text_tape/encoder.h"
#include "text_tape/tapecode.h"

namespace tapewise {
namespace {

using test_support::all_bytes;
using test_support::convert;
using test_support::from_hex;
using test_support::kCodeTable;
using test_support::to_hex;

TEST(TapeCode, FramesCarryOddParity) {
  EXPECT_EQ(frame_for(000), 0x80);
  EXPECT_EQ(frame_for(001), 0x01);
  EXPECT_EQ(frame_for(013), kClosingFrame);
  EXPECT_EQ(frame_for(036), 0x9E);
  EXPECT_EQ(frame_for(072), kLowerShift);
  EXPECT_EQ(frame_for(074), kUpperShift);
  EXPECT_EQ(frame_for(077), kCarriageReturn);
  for (const test_support::CodeRow& row : kCodeTable) {
    EXPECT_EQ(frame_for(row.code), row.frame) << row.code;
    EXPECT_TRUE(is_text_frame(frame_for(row.code))) << row.code;
  }
}

class Convert : public test_support::EveryKernel {};

struct EncodeCase {
  const char* name;
  std::string text;
  const char* tape;
  friend void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }
};

// Where a case is put in a longer input, so that it reaches the vector
// loops, which take whole blocks of 64 bytes and leave the rest to the plain
// loop: after lower-case letters, which need no shift from the start of a
// tape and leave it in lower case, and before spaces, which never shift and
// read the same in either case.
struct Placement {
  const char* name;
  std::size_t letters;
  std::size_t spaces;
};

constexpr std::size_t kBlock = 64;

// Alone; after a whole block, in the plain loop that goes on from the
// vector loop's case; and astride the boundary of two whole blocks, half
// in each.
std::vector<Placement> placements(std::size_t size) {
  const std::size_t letters = kBlock - std::min(kBlock, (size + 1) / 2);
  const std::size_t spaces = (kBlock - (letters + size) % kBlock) % kBlock;
  return {{"alone", 0, 0}, {"after a block", kBlock, 0}, {"across blocks", letters, spaces}};
}

// The first n letters of "abc...zabc...", and their frames.
std::string letters(std::size_t n) {
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += kLetters[i % kLetters.size()];
  return text;
}
std::string letter_frames(std::size_t n) {
  static const std::string kFrames =
      from_hex("31 32 B3 34 B5 B6 37 38 B9 A1 A2 23 A4 25 26 A7 A8 29 92 13 94 15 16 97 98 19");
  std::string frames;
  for (std::size_t i = 0; i < n; ++i) frames += kFrames[i % kFrames.size()];
  return frames;
}

using EncodeTest = test_support::KernelTest<EncodeCase>;

TEST_P(EncodeTest, Frames) {
  const EncodeCase& c = test_case();
  const std::string tape = from_hex(c.tape);
  ASSERT_TRUE(tape.ends_with('\x0B'));
  const std::string frames = tape.substr(0, tape.size() - 1);
  for (const Placement& at : placements(c.text.size())) {
    SCOPED_TRACE(at.name);
    const std::string text = letters(at.letters) + c.text + std::string(at.spaces, ' ');
    const std::string expected =
        letter_frames(at.letters) + frames + std::string(at.spaces, '\x80') + "\x0B";
    EXPECT_EQ(to_hex(convert(encoding(kernel()), text)), to_hex(expected));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EncodeTest,
    test_support::on_every_kernel(::testing::Values(
        EncodeCase{"Empty", "", "0B"},
        EncodeCase{"HelloWorld", "Hello, World\n",
                   "BC 38 BA B5 23 23 26 9B 80 BC 16 BA 26 29 23 34 BF 0B"},
        // "@" and backspace stand in both tables and are found in upper case.
        EncodeCase{"BothCases", "@a\ba", "BC 0B BA 31 BC 3D BA 31 0B"},
        EncodeCase{"LowerStartNeedsNoShift", "ab", "31 32 0B"},
        EncodeCase{"UpperEndsWithoutShiftBack", "AB", "BC 31 32 0B"},
        EncodeCase{"SpaceTabLineFeedKeepCase", "A \t\nb", "BC 31 80 9E BF BA 32 0B"},
        EncodeCase{"DigitsAndPunctuationAreLower", "A0-,./;()~",
                   "BC 31 BA 10 2C 9B 3B 91 20 2F AD AE 0B"},
        EncodeCase{"ShiftedPunctuationIsUpper", "1!?_", "01 BC 89 91 20 0B"},
        EncodeCase{"UncodedAreDropped", "a$*\\^`b", "31 32 0B"},
        EncodeCase{"ControlsAndHighBytesAreDropped",
                   std::string("a\0\r\x7F\x80\xFF"
                               "b",
                               7),
                   "31 32 0B"},
        EncodeCase{"CarriageReturnLineFeed", "a\r\nb\r\n", "31 BF 32 BF 0B"},
        // Long enough for a whole vector block, with a shift at its end.
        EncodeCase{"LongRunThenShift", std::string(64, 'a') + "A",
                   "31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 "
                   "31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 "
                   "31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 31 BC 31 0B"})),
    test_support::CaseOnKernelName());

// Every character of the code table, alone and in a run long enough for a
// vector block, from lower case: its frame, after an upper-case shift when
// it is an upper-case character. Space and tab never shift; "@" and
// backspace are punched in upper case.
TEST_P(Convert, EncoderPunchesEveryCharacter) {
  for (const test_support::CodeRow& row : kCodeTable) {
    for (const bool upper_case : {false, true}) {
      const char character = upper_case ? row.upper : row.lower;
      if (character == 0) continue;
      const bool shifts = upper_case ? character != ' ' && character != '\t'
                                     : character == '@' || character == '\b';
      for (const std::size_t count : {1, 70}) {
        const std::string frames(count, static_cast<char>(row.frame));
        const std::string expected = (shifts ? "\xBC" : "") + frames + "\x0B";
        EXPECT_EQ(to_hex(convert(encoding(kernel()), std::string(count, character))),
                  to_hex(expected))
            << "code " << row.code << (upper_case ? " upper" : " lower") << ", " << count;
      }
    }
  }
}

struct DecodeCase {
  const char* name;
  const char* tape;
  std::string text;
  friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

using DecodeTest = test_support::KernelTest<DecodeCase>;

TEST_P(DecodeTest, Text) {
  const DecodeCase& c = test_case();
  const std::string frames = from_hex(c.tape);
  for (const Placement& at : placements(frames.size())) {
    SCOPED_TRACE(at.name);
    const std::string tape = letter_frames(at.letters) + frames + std::string(at.spaces, '\x80');
    EXPECT_EQ(convert(decoding(kernel()), tape),
              letters(at.letters) + c.text + std::string(at.spaces, ' '));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tapes, DecodeTest,
    test_support::on_every_kernel(::testing::Values(
        DecodeCase{"Empty", "", ""}, DecodeCase{"SharedCodesInLower", "80 9E 3D 0B", " \t\b@"},
        DecodeCase{"SharedCodesInUpper", "BC 80 9E 3D 0B", " \t\b@"},
        DecodeCase{"Shifts", "31 BC 31 BA 31", "aAa"},
        DecodeCase{"RepeatedShiftsWriteNothing", "BC BC BA BA BC", ""},
        DecodeCase{"CarriageReturnKeepsCase", "BC BF 31", "\nA"},
        DecodeCase{"BadParityAndBlankDropped", "B1 00 31", "a"},
        DecodeCase{"UncodedFrameKeepsCase", "BC 8A 31", "A"},
        // Odd parity, so only bit 6 drops them.
        DecodeCase{"Bit6Dropped", "43 F1 31", "a"},
        DecodeCase{"HelloWorld", "BC 38 BA B5 23 23 26 9B 80 BC 16 BA 26 29 23 34 BF 0B",
                   "Hello, World\n@"})),
    test_support::CaseOnKernelName());

// Every frame in both cases, alone and in a run long enough for a vector
// block, then an "a" frame that shows the case it left behind. A frame with
// an odd number of holes and bit 6 clear is the text frame of its code,
// and reads as the table says.
TEST_P(Convert, DecoderReadsEveryFrame) {
  for (unsigned frame = 0; frame < 256; ++frame) {
    for (const bool start_upper : {false, true}) {
      for (const std::size_t count : {1, 70}) {
        // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on
        // a literal + std::string.
        std::string tape = start_upper ? "\xBC" : "";
        tape.append(count, static_cast<char>(frame)).append("\x31");
        bool upper_after = start_upper;
        std::string expected;
        if (frame == 0xBC || frame == 0xBA) {
          upper_after = frame == 0xBC;
        } else if (frame == 0xBF) {
          expected = std::string(count, '\n');
        } else if (std::popcount(frame) % 2 == 1 && (frame & 0x40) == 0) {
          const test_support::CodeRow& row = kCodeTable[frame & 0x3F];
          ASSERT_EQ(row.frame, frame);
          const char character = start_upper ? row.upper : row.lower;
          if (character != 0) expected = std::string(count, character);
        }
        expected += upper_after ? "A" : "a";
        EXPECT_EQ(convert(decoding(kernel()), tape), expected)
            << "frame " << frame << (start_upper ? " upper" : " lower") << ", " << count;
      }
    }
  }
}

// What the encoder punches reads back as the text, less the bytes without a
// code, with "@" for the closing frame; and every frame it punches has good
// parity and bit 6 clear.
TEST_P(Convert, EveryByteComesBackOrIsDropped) {
  std::string text;
  for (int repeat = 0; repeat < 3; ++repeat) text += all_bytes();
  std::string kept;
  for (const char c : text) {
    bool coded = c == '\n';
    for (const test_support::CodeRow& row : kCodeTable) {
      coded = coded || (c != 0 && (row.lower == c || row.upper == c));
    }
    if (coded) kept += c;
  }
  ASSERT_EQ(kept.size(), 3U * 93U);  // 90 printable characters, tab, backspace, line feed

  const std::string tape = convert(encoding(kernel()), text);
  for (const char frame : tape) {
    EXPECT_EQ(std::popcount(static_cast<unsigned char>(frame)) % 2, 1);
    EXPECT_EQ(frame & 0x40, 0);
  }
  EXPECT_EQ(convert(decoding(kernel()), tape), kept + "@");
}

INSTANTIATE_TEST_SUITE_P(Kernels, Convert, ::testing::ValuesIn(test_support::kernels()),
                         test_support::KernelName());

}  // namespace
}  // namespace tapewise
