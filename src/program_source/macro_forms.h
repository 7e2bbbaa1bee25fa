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

// What a word the program does not run is said to be in its comment: the
// instruction it would be, with its address as a number ("lac 100", "law i
// 41", "sar 4s"); a negative number where that is what it plainly is
// ("-20000" for 757777: a word of the PDP-1D's special group, which a
// PDP-1C program holds only as a number, or a group of names too long to
// read as one instruction); nothing for a small positive number (opcode 0,
// whose octal is the number) or a word of no instruction.
std::optional<std::string> data_comment(std::uint32_t word);

}  // namespace tapewise::source

#endif  // TAPEWISE_PROGRAM_SOURCE_MACRO_FORMS_H
