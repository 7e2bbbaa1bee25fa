// A PDP-1 word as an instruction, in the words of the simulator's
// "examine -m".
//
// Bits count from 0 at the top of the 18-bit word, as the PDP-1's manuals
// count them: bits 0-4 are the opcode, bit 5 (010000) the indirect bit "I",
// bits 6-17 the address or the group's own fields.
//
//   word 221234:  01001 | 0 | 001 010 011 100
//                 opcode 011 (LIO), I clear, address 1234  ->  "LIO 1234"
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "program/instruction_names.h"
#include "tapewise/octal.h"
#include "tapewise/program_tape.h"

namespace tapewise {
namespace {

using namespace instruction_names;

// The word itself, six octal digits: what the simulator shows where no
// instruction reads it.
std::string word_octal(std::uint32_t word) { return octal(word, kWordDigits); }

// Names follow each other with a space between.
void append_name(std::string& text, std::string_view name) {
  if (!text.empty()) text += ' ';
  text += name;
}

// Appends the name of each bit of word that the table names.
template <std::size_t N>
void append_bit_names(std::string& text, std::uint32_t word, const std::array<BitName, N>& names) {
  for (const BitName& entry : names) {
    if ((word & entry.bit) != 0) append_name(text, entry.name);
  }
}

std::string skip(std::uint32_t word) {
  // "spa sma szo i" skips never and clears the overflow flag on the way:
  // the simulator names that word, and only that word, CLO.
  if (word == 0651600) return "CLO";
  std::string text;
  append_bit_names(text, word, kSkipConditions);
  const std::uint32_t sense_switch = (word >> 3) & 7;
  const std::uint32_t flag = word & 7;
  if (sense_switch != 0) append_name(text, "SZS" + octal(sense_switch));
  // The simulator writes flag 3 as "SZ3" after a sense switch, as it has
  // always done; "SZF3" everywhere else.
  if (flag == 3 && sense_switch != 0) {
    append_name(text, "SZ3");
  } else if (flag != 0) {
    append_name(text, "SZF" + octal(flag));
  }
  if (text.empty()) text = "SKP";
  if ((word & kIndirect) != 0) text += " I";
  return text;
}

// Shift group: bits 5-8 say what to shift and which way, and the count is
// the number of ones in bits 9-17 ("RAL 3" is 661007, or 661070).
//
//   word 675017:  11011 | 1 1 01 | 000 001 111
//                 opcode 033, right, shift (not rotate), 01 = AC, 4 ones
//                 -> "SAR 4"
std::string shift(std::uint32_t word) {
  const std::uint32_t kind = (word >> 9) & 017;
  const std::uint32_t registers = kind & 3;
  if (registers == 0) return (word & 017777) == 0 ? "SFT" : word_octal(word);
  std::string text;
  text += (kind & kShiftNotRotate) != 0 ? 'S' : 'R';
  text += kShiftRegisters[registers - 1];
  text += (kind & kShiftRight) != 0 ? 'R' : 'L';
  text += ' ';
  text += std::to_string(std::popcount(word & 0777));
  return text;
}

std::string iot(std::uint32_t word) {
  const std::uint32_t code = word & 017777;
  for (const IotName& command : kIotCommands) {
    if (command.code == code) return std::string(command.name);
  }
  const std::uint32_t modifier = word & 017700;
  for (const IotName& device : kIotDevices) {
    if (device.code != (word & 077)) continue;
    std::string text(device.name);
    if (modifier == kIndirect) {
      text += " I";
    } else if (modifier != 0) {
      text += ' ' + octal(modifier);
    }
    return text;
  }
  return word_octal(word);
}

std::string operate(std::uint32_t word) {
  if ((word & 017777) == 0) return "OPR";
  // "lia lai" alone exchanges AC and IO, which the simulator names SWP.
  if (word == 0760060) return "SWP";
  const std::uint32_t flag = word & 7;
  if (flag == 0 && (word & kSetFlag) != 0) return word_octal(word);
  std::string text;
  append_bit_names(text, word, kOperations);
  if (flag != 0) append_name(text, ((word & kSetFlag) != 0 ? "STF" : "CLF") + octal(flag));
  return text;
}

// Bits 16-17 both set the simulator writes as FF3, after the names of the
// operate group for bits 5-13; with bit 14 or 15 set too, the word is
// octal.
//
//   word 740123:  111 100 | 0 | 000 001 010 011
//                 bits 16-17 = 3, bits 14-15 = 0; 0100 LAP, 020 LIA
//                 -> "LIA LAP FF3"
std::string special(std::uint32_t word) {
  if ((word & 017777) == 0) return "SPC";
  std::string text;
  if ((word & 3) == 3) {
    if ((word & 014) != 0) return word_octal(word);
    append_bit_names(text, word, kOperations);
    append_name(text, "FF3");
    return text;
  }
  append_bit_names(text, word, kSpecialOperations);
  append_bit_names(text, word, kFlipFlops);
  if ((word & kIndirect) != 0) append_name(text, "I");
  return text;
}

}  // namespace

std::string instruction(std::uint32_t word) { return instruction(word, 0); }

std::string instruction(std::uint32_t word, std::uint32_t address) {
  word &= kWordMask;
  const std::uint32_t opcode = word >> 13;
  const bool indirect = (word & kIndirect) != 0;
  switch (opcode) {
    case kSkip: return skip(word);
    case kShift: return shift(word);
    case kIot: return iot(word);
    case kSpecial: return special(word);
    case kOperate: return operate(word);
    default: break;
  }
  const std::string_view name = kAddressed[opcode];
  if (name.empty()) return word_octal(word);
  // CAL and JDA are one opcode told apart by the indirect bit.
  std::string text(opcode == kCalJda && indirect ? "JDA" : name);
  if (indirect && opcode != kCalJda) text += " I";
  // A memory reference reaches into the field the word is in; LAW's
  // "address" is a number, and stays as it is.
  const std::uint32_t field = opcode == kLaw ? 0 : address & ~kAddressMask & 0177777;
  text += ' ' + octal(field + (word & kAddressMask));
  return text;
}

std::string memory_lines(const ProgramMemory& memory, MemoryLines shown) {
  std::string lines;
  for (std::uint32_t address = 0; address < kFieldWords; ++address) {
    if (!memory.loaded(address)) continue;
    const std::uint32_t word = memory.word(address);
    const std::uint32_t at = memory.base() + address;
    lines += octal(at);
    lines += ":\t";
    lines += shown == MemoryLines::kWords ? octal(word, kWordDigits) : instruction(word, at);
    lines += '\n';
  }
  return lines;
}

}  // namespace tapewise
