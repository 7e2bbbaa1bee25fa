// Numbers in octal: std::to_chars writes the digits, with no table of them
// that a shared library would export, and no locale.
#include "tapewise/octal.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tapewise {

std::string octal(std::uint64_t value, std::size_t width) {
  // 64 bits are 22 octal digits.
  std::array<char, 22> digits;
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value, 8);
  const auto size = static_cast<std::size_t>(written.ptr - digits.data());
  std::string text;
  text.reserve(size < width ? width : size);
  if (size < width) text.append(width - size, '0');
  text.append(digits.data(), size);
  return text;
}

}  // namespace tapewise
