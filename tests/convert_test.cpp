/*
 * Checks how codes become frames, then the encoder and the decoder each against tapes written out
 * in hex, and at last the two against each other. Both lists of cases are run by a parameterized
 * test that converts one whole input and compares the result. Many inputs turn on the case in
 * force, which is lower at the start and changed by shift frames, since one frame can read
 * differently in each.
 */
#include <gtest/gtest.h>

#include <string>

#include "convert/decoder.h"
#include "convert/encoder.h"
#include "convert/tapecode.h"
#include "test_support.h"

namespace tapewise {
namespace {

using testing::all_bytes;
using testing::convert;
using testing::from_hex;
using testing::to_hex;

// The codes are in octal, and bit 7 is set where the code alone has an even number of holes: 036
// has four, so 0x1E becomes 0x9E, while 013 has three and stays 0x0B.
TEST(TapeCode, FramesCarryOddParity) {
  EXPECT_EQ(frame_for(000), 0x80);
  EXPECT_EQ(frame_for(001), 0x01);
  EXPECT_EQ(frame_for(013), kClosingFrame);
  EXPECT_EQ(frame_for(036), 0x9E);
  EXPECT_EQ(frame_for(072), kLowerShift);
  EXPECT_EQ(frame_for(074), kUpperShift);
  EXPECT_EQ(frame_for(077), kCarriageReturn);
  for (unsigned code = 0; code < 64; ++code) {
    EXPECT_TRUE(is_text_frame(frame_for(code))) << code;
    EXPECT_EQ(frame_for(code) & kCodeMask, code);
  }
}

struct EncodeCase {
  const char* name;
  std::string text;
  const char* tape;
  // A failing case is shown by its name, not as a dump of the struct.
  friend void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }
};

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, Frames) {
  EXPECT_EQ(to_hex(convert<Encoder>(GetParam().text)), GetParam().tape);
}

// In "A \t\nb", BC shifts up for the 31 of A, the frames 80, 9E and BF need no shift, and BA
// shifts down only for the 32 of b. The string with controls and high bytes gives its length, 7,
// to keep the NUL, and is split before b because \xFF would otherwise take b as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, EncodeTest,
    ::testing::Values(EncodeCase{"Empty", "", "0B"},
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
                      EncodeCase{"CarriageReturnLineFeed", "a\r\nb\r\n", "31 BF 32 BF 0B"}),
    [](const auto& test) { return test.param.name; });

TEST(Encoder, ClosingFrameIsPunchedOnce) {
  StringSink sink;
  Encoder encoder(sink);
  encoder.write(testing::as_bytes("a"));
  EXPECT_TRUE(encoder.close());
  // A second close succeeds but must not add another 0B.
  EXPECT_TRUE(encoder.close());
  EXPECT_EQ(to_hex(sink.text), "31 0B");
}

struct DecodeCase {
  const char* name;
  const char* tape;
  std::string text;
  friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, Text) {
  EXPECT_EQ(convert<Decoder>(from_hex(GetParam().tape)), GetParam().text);
}

// Good parity is an odd number of holes. B1 has four and is dropped; 71 has four as well, so it is
// F1, with five, that shows bit 6 alone is enough to drop a frame. 8A has three holes, but its
// code has no character.
INSTANTIATE_TEST_SUITE_P(
    Tapes, DecodeTest,
    ::testing::Values(DecodeCase{"Empty", "", ""},
                      DecodeCase{"SharedCodesInLower", "80 9E 3D 0B", " \t\b@"},
                      DecodeCase{"SharedCodesInUpper", "BC 80 9E 3D 0B", " \t\b@"},
                      DecodeCase{"Shifts", "31 BC 31 BA 31", "aAa"},
                      DecodeCase{"RepeatedShiftsWriteNothing", "BC BC BA BA BC", ""},
                      DecodeCase{"CarriageReturnKeepsCase", "BC BF 31", "\nA"},
                      DecodeCase{"BadParityAndBlankDropped", "B1 00 31", "a"},
                      DecodeCase{"UncodedFrameKeepsCase", "BC 8A 31", "A"},
                      DecodeCase{"Bit6Dropped", "71 F1 31", "a"},
                      DecodeCase{"HelloWorld",
                                 "BC 38 BA B5 23 23 26 9B 80 BC 16 BA 26 29 23 34 BF 0B",
                                 "Hello, World\n@"}),
    [](const auto& test) { return test.param.name; });

// Each frame is read alone in both cases, then an "a" frame shows the case
// it left behind.
TEST(Decoder, EveryFrameInEitherCase) {
  for (int frame = 0; frame < 256; ++frame) {
    for (const bool start_upper : {false, true}) {
      std::string tape = start_upper ? "\xBC" : "";
      tape += static_cast<char>(frame);
      tape += '\x31';
      const std::string text = convert<Decoder>(tape);
      SCOPED_TRACE(::testing::Message()
                   << "frame " << frame << (start_upper ? " upper" : " lower"));
      const auto byte = static_cast<unsigned char>(frame);
      // The shifts and the carriage return have good parity too, so they are told apart before the
      // table lookup. A shift sets the case whatever it was before; a carriage return leaves it
      // alone.
      if (byte == kUpperShift) {
        EXPECT_EQ(text, "A");
      } else if (byte == kLowerShift) {
        EXPECT_EQ(text, "a");
      } else if (byte == kCarriageReturn) {
        EXPECT_EQ(text, start_upper ? "\nA" : "\na");
      } else {
        const std::string letter = start_upper ? "A" : "a";
        // Zero stands for no character, be it for bad parity or for a code without one, and then
        // the letter comes alone: 0x32 gives "ba" or "BA", but 0xB2, with four holes, just "a" or
        // "A".
        const int character =
            is_text_frame(byte) ? (start_upper ? upper : lower)[byte & kCodeMask] : 0;
        EXPECT_EQ(text, character == 0 ? letter : static_cast<char>(character) + letter);
      }
    }
  }
}

// What the encoder punches reads back as the text, less the bytes without a
// code, with "@" for the closing frame; and every frame it punches has good
// parity.
TEST(RoundTrip, EveryByteComesBackOrIsDropped) {
  std::string text;
  for (int repeat = 0; repeat < 3; ++repeat) text += all_bytes();
  std::string kept;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    bool coded = byte == '\n';
    for (unsigned code = 0; code < 64; ++code) {
      // A 0 in the tables marks a code without a character, so the NUL byte must be kept from
      // matching it.
      coded = coded || (byte != 0 && (lower[code] == byte || upper[code] == byte));
    }
    if (coded) kept += c;
  }
  // kept is worked out from the tables themselves, so this fixed count, 279, is what notices an
  // entry lost from them.
  ASSERT_EQ(kept.size(), 3U * 93U);  // 90 printable characters, tab, backspace, line feed

  const std::string tape = convert<Encoder>(text);
  for (const char frame : tape) EXPECT_TRUE(is_text_frame(static_cast<unsigned char>(frame)));
  EXPECT_EQ(convert<Decoder>(tape), kept + "@");
}

}  // namespace
}  // namespace tapewise
