// tapewise: numbers in octal, as the PDP-1's words and addresses are
// written everywhere the library and its programs show them.
//
//   tapewise::octal(0100)                      // "100"
//   tapewise::octal(7, tapewise::kWordDigits)  // "000007"
//
// This header needs C++17 or later.
#ifndef TAPEWISE_OCTAL_H
#define TAPEWISE_OCTAL_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "tapewise/tapewise.h"

namespace tapewise {

// The digits of an 18-bit word: six, as a listing and the simulator show
// every word.
inline constexpr std::size_t kWordDigits = 6;

// value in octal, without a sign or a leading 0 (0 is "0"), with zeros in
// front to make at least width digits; a longer number is written whole.
TAPEWISE_API std::string octal(std::uint64_t value, std::size_t width = 1);

}  // namespace tapewise

#endif  // TAPEWISE_OCTAL_H
