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

#include "tapewise/octal.h"
#include "tapewise/program_tape.h"

namespace tapewise {
namespace {

constexpr std::uint32_t kIndirect = 010000;

// The word itself, six octal digits: what the simulator shows where no
// instruction reads it.
std::string word_octal(std::uint32_t word) { return octal(word, kWordDigits); }

// A name for each bit of a group that has one, in the order the simulator
// writes them.
struct BitName {
  std::uint32_t bit;
  std::string_view name;
};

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

// The instructions that take an address, by opcode; empty where the opcode
// is a group of its own (032 to 037 but LAW) or no instruction (00).
// Opcode 07 is CAL without the indirect bit and JDA with it.
constexpr std::array<std::string_view, 040> kAddressed = {
    "",    "AND", "IOR", "XOR", "XCT", "LCH", "DCH", "CAL",  // 00-07
    "LAC", "LIO", "DAC", "DAP", "DIP", "DIO", "DZM", "TAD",  // 10-17
    "ADD", "SUB", "IDX", "ISP", "SAD", "SAS", "MUL", "DIV",  // 20-27
    "JMP", "JSP", "",    "",    "LAW", "",    "",    "",     // 30-37
};

constexpr std::uint32_t kCalJda = 07;
constexpr std::uint32_t kLaw = 034;
constexpr std::uint32_t kSkip = 032;
constexpr std::uint32_t kShift = 033;
constexpr std::uint32_t kIot = 035;
constexpr std::uint32_t kSpecial = 036;
constexpr std::uint32_t kOperate = 037;

// Skip group: the conditions, then a sense switch (bits 12-14) and a program
// flag (bits 15-17) that must be off, as numbers 1-7; the indirect bit
// skips on the opposite.
constexpr std::array<BitName, 6> kSkipConditions = {{
    {00100, "SZA"},  // AC zero
    {00200, "SPA"},  // AC plus
    {00400, "SMA"},  // AC minus
    {01000, "SZO"},  // no overflow
    {02000, "SPI"},  // IO plus
    {04000, "SNI"},  // IO not zero
}};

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
  constexpr std::uint32_t kRight = 010;  // the indirect bit
  constexpr std::uint32_t kNotRotate = 04;
  constexpr std::string_view kRegisters = "AIC";  // AC, IO, both Combined
  const std::uint32_t kind = (word >> 9) & 017;
  const std::uint32_t registers = kind & 3;
  if (registers == 0) return (word & 017777) == 0 ? "SFT" : word_octal(word);
  std::string text;
  text += (kind & kNotRotate) != 0 ? 'S' : 'R';
  text += kRegisters[registers - 1];
  text += (kind & kRight) != 0 ? 'R' : 'L';
  text += ' ';
  text += std::to_string(std::popcount(word & 0777));
  return text;
}

// IOT: bits 12-17 choose the device, bits 6-11 are the device's own
// (a command, a unit, a character), and the indirect bit waits for the
// device to finish.
struct IotName {
  std::uint32_t code;
  std::string_view name;
};

// Devices named by bits 12-17 alone; the simulator writes their bits 5-11
// after the name, as "I" when only the indirect bit is set, else in octal.
constexpr std::array<IotName, 12> kIotDevices = {{
    {001, "RPA"},  // paper-tape reader, alphanumeric
    {002, "RPB"},  // paper-tape reader, binary
    {003, "TYO"},  // typewriter out
    {004, "TYI"},  // typewriter in
    {005, "PPA"},  // paper-tape punch, alphanumeric
    {006, "PPB"},  // paper-tape punch, binary
    {007, "DPY"},  // display
    {030, "RRB"},  // read the reader's buffer
    {050, "DSC"},  // sequence break channel: deactivate
    {051, "ASC"},  // activate
    {052, "ISC"},  // initiate
    {066, "RNM"},  // PDP-1D rename map
}};

// IOTs named by all of bits 5-17: each only as it stands.
constexpr std::array<IotName, 34> kIotCommands = {{
    // Wait for a device to finish.
    {010000, "IOH"},
    // The PDP-1D's ring mode, restrict mode and extend mode.
    {00010, "LRG"},
    {00011, "ERG"},
    {00064, "LRM"},
    {00065, "ERM"},
    {00067, "RSM"},
    {00074, "LEM"},
    {04074, "EEM"},
    // Data communications, device 22.
    {00022, "RCH"},
    {00122, "RRC"},
    {01022, "RCC"},
    {01122, "RSC"},
    {04022, "TCB"},
    {04122, "SSB"},
    {05022, "TCC"},
    // The clock, and check status.
    {00032, "RCK"},
    {00033, "CKS"},
    {00035, "CTB"},
    // The sequence break system.
    {00053, "CAC"},
    {00054, "LSM"},
    {00055, "ESM"},
    {00056, "CBS"},
    // The drums, devices 61-64.
    {00061, "DIA"},
    {00062, "DWC"},
    {00063, "DCL"},
    {00161, "DRD"},
    {00162, "DBL"},
    {00163, "DTD"},
    {00164, "DSE"},
    {01161, "DWR"},
    {01162, "DCN"},
    {01164, "DSP"},
    {02061, "DBA"},
    {02062, "DRA"},
}};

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

// Operate group: each bit of 5-13 is an operation of its own; bits 14-17
// clear (1-7) or set (011-017) a program flag. 010 sets no flag, and the
// simulator shows such a word in octal.
constexpr std::array<BitName, 9> kOperations = {{
    {000020, "LIA"},  // IO into AC
    {000040, "LAI"},  // AC into IO
    {000100, "LAP"},  // AC or'd with the PC
    {000200, "CLA"},  // clear AC
    {000400, "HLT"},
    {001000, "CMA"},  // complement AC
    {002000, "LAT"},  // test word into AC
    {004000, "CLI"},  // clear IO
    {010000, "CMI"},  // complement IO
}};

std::string operate(std::uint32_t word) {
  constexpr std::uint32_t kSetFlag = 010;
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

// The PDP-1D's special group, an operate group of its own, with bits 5-15
// named one by one and bits 16-17 as FF1 and FF2.
constexpr std::array<BitName, 10> kSpecialOperations = {{
    // The link: complement it, clear it, skip if it is zero.
    {00004, "CML"},
    {00010, "CLL"},
    {00020, "SZL"},
    {00040, "SCF"},
    {00100, "SCI"},
    {00200, "SCM"},
    {00400, "IDA"},
    {01000, "IDC"},
    {02000, "IFI"},
    {04000, "IIF"},
}};
constexpr std::array<BitName, 2> kFlipFlops = {{{1, "FF1"}, {2, "FF2"}}};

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

}  // namespace tapewise
