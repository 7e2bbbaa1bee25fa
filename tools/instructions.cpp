// Prints COUNT words from FIRST on as instructions, the way the PDP-1
// simulator's "examine -m 0-..." shows them when they are deposited at
// addresses 0, 1, 2, ...: the address in octal, a colon, a tab and the text.
// Both numbers are octal; COUNT is at most 10000, a field, and FIRST + COUNT
// at most 1000000. tests/pdp1/instructions_check.sh compares the two.
//
//   tapewise_instructions 200100 2   ->  0:<tab>LAC 100
//                                        1:<tab>LAC 101
#include <tapewise/program_tape.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// An octal number no greater than limit, or nothing.
bool parse_octal(std::string_view text, std::uint32_t limit, std::uint32_t& value) {
  const char* const end = text.data() + text.size();
  std::uint32_t parsed = 0;
  const auto [stop, error] = std::from_chars(text.data(), end, parsed, 8);
  if (text.empty() || error != std::errc() || stop != end || parsed > limit) return false;
  value = parsed;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr std::uint32_t kWords = tapewise::kWordMask + 1;
  constexpr auto kMostWords = static_cast<std::uint32_t>(tapewise::kFieldWords);
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  if (argc != 3 || !parse_octal(argv[1], tapewise::kWordMask, first) ||
      !parse_octal(argv[2], kMostWords, count) || count > kWords - first) {
    static_cast<void>(std::fputs(
        "usage: tapewise_instructions FIRST COUNT (octal; COUNT at most 10000)\n", stderr));
    return 2;
  }
  std::string lines;
  for (std::uint32_t address = 0; address < count; ++address) {
    char digits[8];
    // An address below 010000 has at most four digits.
    char* const end = std::to_chars(digits, digits + sizeof digits, address, 8).ptr;
    lines.append(digits, end);
    lines += ":\t";
    lines += tapewise::instruction(first + address);
    lines += '\n';
  }
  const bool written = std::fwrite(lines.data(), 1, lines.size(), stdout) == lines.size();
  return written && std::fflush(stdout) == 0 ? 0 : 1;
}
