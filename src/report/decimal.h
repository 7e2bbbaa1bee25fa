// Numbers in decimal for the report's lines and its JSON, written digit by
// digit: std::to_string would bring its table of digits into a shared
// library's exports.
#ifndef TAPEWISE_REPORT_DECIMAL_H
#define TAPEWISE_REPORT_DECIMAL_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tapewise::report {

inline std::string decimal(std::uint64_t value) {
  std::array<char, 20> digits{};  // 2^64 - 1 has 20
  std::size_t first = digits.size();
  do {
    digits[--first] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  return {digits.data() + first, digits.size() - first};
}

}  // namespace tapewise::report

#endif  // TAPEWISE_REPORT_DECIMAL_H
