#include "command_line.h"

#include <climits>
#include <cstdint>

namespace tapewise {
namespace {

// The C locale's white space, which is what atoi skips.
constexpr bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

int parse_number(const char* text) {
  while (is_space(*text)) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  // Count in the magnitude of INT_MIN, which holds every int's magnitude,
  // and stop counting once the digits have passed it.
  constexpr std::int64_t kMostMagnitude = -static_cast<std::int64_t>(INT_MIN);
  std::int64_t magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    magnitude = magnitude * 10 + (*text - '0');
    if (magnitude > kMostMagnitude) magnitude = kMostMagnitude;
  }
  if (negative) return static_cast<int>(-magnitude);
  return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

Options scan_command_line(int argc, const char* const* argv) {
  Options options;
  int index = 1;
  for (; index < argc && (argv[index][0] == '-' || argv[index][0] == '/'); ++index) {
    // A lone "-" or "/" offers its terminating zero as the letter: no effect.
    switch (ascii_lower(argv[index][1])) {
      case 'a': options.ascii = true; break;
      case 'f': options.fiodec = true; break;
      default: break;
    }
  }
  if (index < argc) options.perline = parse_number(argv[index++]);
  if (index < argc) options.gap = parse_number(argv[index]);
  return options;
}

}  // namespace tapewise
