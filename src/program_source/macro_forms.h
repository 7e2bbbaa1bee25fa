// A PDP-1 word as a MACRO instruction that assembles back to exactly that
// word, for the source a tape is given back as.
#ifndef TAPEWISE_PROGRAM_SOURCE_MACRO_FORMS_H
#define TAPEWISE_PROGRAM_SOURCE_MACRO_FORMS_H

#include <cstdint>
#include <optional>
#include <string>

namespace tapewise::source {

// The instruction before its address ("lac i", "sza spi-skp", "ral 2s",
// "law i 17"), and for a memory reference the address it names, which the
// writer puts after the text as a tag or a number.
struct MacroForm {
  std::string text;
  std::optional<std::uint32_t> address;
};

// The form of word, or none where only its octal digits say it exactly: a
// word the simulator shows no instruction for, or one whose sum of
// syllables would be ones' complement zero, which 0 and 777777 both are.
std::optional<MacroForm> macro_form(std::uint32_t word);

// The form with the address written as a number: "lac i 1234".
std::string numeric_text(const MacroForm& form);

// The ones' complement sum of two words, with the end-around carry, as
// MACRO adds syllables.
constexpr std::uint32_t ones_add(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t sum = a + b;
  return sum > 0777777 ? (sum + 1) & 0777777 : sum;
}

}  // namespace tapewise::source

#endif  // TAPEWISE_PROGRAM_SOURCE_MACRO_FORMS_H
