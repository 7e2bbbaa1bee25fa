// The FIO-DEC tape code, shared by both directions of conversion.
//
// A text frame is one byte of tape: bits 0-5 hold a six-bit code, bit 6 is
// never punched, and bit 7 is the parity hole, punched exactly when the code
// has an even number of ones, so that every text frame has an odd number of
// holes in all. A code means one character in lower case and another in
// upper case; two shift frames switch between the cases, and every run
// starts in lower case without one.
#ifndef TAPEWISE_TEXT_TAPE_TAPECODE_H
#define TAPEWISE_TEXT_TAPE_TAPECODE_H

#include <array>
#include <cstdint>

namespace tapewise {

enum class Case : std::uint8_t { kLower = 0, kUpper = 1 };

// Frames that are matched as whole bytes before any table is looked at.
inline constexpr unsigned char kLowerShift = 0xBA;      // code 072
inline constexpr unsigned char kUpperShift = 0xBC;      // code 074
inline constexpr unsigned char kCarriageReturn = 0xBF;  // code 077, a line feed in text
// Punched after the last character of every tape the encoder makes; it
// reads back as "@" (code 013).
inline constexpr unsigned char kClosingFrame = 0x0B;

inline constexpr unsigned char kCodeMask = 0x3F;
inline constexpr unsigned char kUnpunched = 0x40;  // bit 6: never set in a text frame
inline constexpr unsigned char kParityHole = 0x80;

// The character of each code in each case; 0 where the code has none.
// Space, "@", tab and backspace stand in both tables at the same code.
// clang-format off
inline constexpr std::array<std::int32_t, 64> lower = {
    ' ',  '1', '2', '3', '4', '5', '6', '7',    // 000
    '8',  '9', 0,   '@', 0,   0,   0,   0,      // 010
    '0',  '/', 's', 't', 'u', 'v', 'w', 'x',    // 020
    'y',  'z', 0,   ',', 0,   0,   '\t', 0,     // 030
    ';',  'j', 'k', 'l', 'm', 'n', 'o', 'p',    // 040
    'q',  'r', 0,   0,   '-', ')', '~', '(',    // 050
    0,    'a', 'b', 'c', 'd', 'e', 'f', 'g',    // 060
    'h',  'i', 0,   '.', 0,   '\b', 0,  0,      // 070
};
inline constexpr std::array<std::int32_t, 64> upper = {
    ' ',  '"', '\'', '{', '}', '|', '&', '<',   // 000
    '>',  '!', 0,    '@', 0,   0,   0,   0,     // 010
    ':',  '?', 'S',  'T', 'U', 'V', 'W', 'X',   // 020
    'Y',  'Z', 0,    '=', 0,   0,   '\t', 0,    // 030
    '_',  'J', 'K',  'L', 'M', 'N', 'O', 'P',   // 040
    'Q',  'R', 0,    0,   '+', ']', '%', '[',   // 050
    0,    'A', 'B',  'C', 'D', 'E', 'F', 'G',   // 060
    'H',  'I', 0,    '#', 0,   '\b', 0,  0,     // 070
};
// clang-format on

constexpr bool odd_parity(unsigned value) {
  unsigned ones = 0;
  for (; value != 0; value >>= 1) ones += value & 1U;
  return (ones & 1U) != 0;
}

// The frame punched for a code: the code itself, plus the parity hole when
// the code alone has an even number of ones.
constexpr unsigned char frame_for(unsigned code) {
  return static_cast<unsigned char>(odd_parity(code) ? code : code | kParityHole);
}

// A frame that is not a control frame carries a code when it has an odd
// number of holes and bit 6 clear.
constexpr bool is_text_frame(unsigned char frame) {
  return odd_parity(frame) && (frame & kUnpunched) == 0;
}

}  // namespace tapewise

#endif  // TAPEWISE_TEXT_TAPE_TAPECODE_H
