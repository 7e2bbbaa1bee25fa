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
// word of opcode 0 (no instruction) or of no group's shape, and the two
// zeros, 0 and 777777, since a sum of syllables may give either.
std::optional<MacroForm> macro_form(std::uint32_t word);

// The form with the address written as a number: "lac i 1234".
std::string numeric_text(const MacroForm& form);

}  // namespace tapewise::source

#endif  // TAPEWISE_PROGRAM_SOURCE_MACRO_FORMS_H
