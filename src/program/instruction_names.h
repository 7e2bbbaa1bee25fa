// The PDP-1's instruction names and the bits they stand for, written once
// for the two that read them: instruction.cpp, which names a word as the
// simulator shows it, and the assembler, whose permanent symbols they are
// (in lower case).
//
// Bits count from 0 at the top of the 18-bit word, as the PDP-1's manuals
// count them: bits 0-4 are the opcode (word >> 13), bit 5 (010000) the
// indirect bit "I", bits 6-17 the address or the group's own fields.
#ifndef TAPEWISE_PROGRAM_INSTRUCTION_NAMES_H
#define TAPEWISE_PROGRAM_INSTRUCTION_NAMES_H

#include <array>
#include <cstdint>
#include <string_view>

namespace tapewise::instruction_names {

inline constexpr std::uint32_t kIndirect = 010000;

// The opcodes of the groups, and of the two addressed instructions that
// are told apart from their neighbours by more than the opcode.
inline constexpr std::uint32_t kCalJda = 07;
inline constexpr std::uint32_t kSkip = 032;
inline constexpr std::uint32_t kShift = 033;
inline constexpr std::uint32_t kLaw = 034;
inline constexpr std::uint32_t kIot = 035;
inline constexpr std::uint32_t kSpecial = 036;
inline constexpr std::uint32_t kOperate = 037;

// Shift group: bits 5-8 say what to shift and which way; bits 9-17 hold
// the count as that many ones.
inline constexpr std::uint32_t kShiftRight = 010;           // the indirect bit
inline constexpr std::uint32_t kShiftNotRotate = 04;        // shift, not rotate
inline constexpr std::string_view kShiftRegisters = "AIC";  // AC, IO, both Combined, as 1-3

// Operate group: bit 14 (010) set with a flag number in 15-17 sets that
// program flag, clear clears it.
inline constexpr std::uint32_t kSetFlag = 010;

// A name for each bit of a group that has one, in the order the simulator
// writes them.
struct BitName {
  std::uint32_t bit;
  std::string_view name;
};

// The instructions that take an address, by opcode; empty where the opcode
// is a group of its own (032 to 037 but LAW) or no instruction (00).
// Opcode 07 is CAL without the indirect bit and JDA with it.
inline constexpr std::array<std::string_view, 040> kAddressed = {
    "",    "AND", "IOR", "XOR", "XCT", "LCH", "DCH", "CAL",  // 00-07
    "LAC", "LIO", "DAC", "DAP", "DIP", "DIO", "DZM", "TAD",  // 10-17
    "ADD", "SUB", "IDX", "ISP", "SAD", "SAS", "MUL", "DIV",  // 20-27
    "JMP", "JSP", "",    "",    "LAW", "",    "",    "",     // 30-37
};

// Skip group: the conditions, then a sense switch (bits 12-14) and a program
// flag (bits 15-17) that must be off, as numbers 1-7; the indirect bit
// skips on the opposite.
inline constexpr std::array<BitName, 6> kSkipConditions = {{
    {00100, "SZA"},  // AC zero
    {00200, "SPA"},  // AC plus
    {00400, "SMA"},  // AC minus
    {01000, "SZO"},  // no overflow
    {02000, "SPI"},  // IO plus
    {04000, "SNI"},  // IO not zero
}};

// IOT: bits 12-17 choose the device, bits 6-11 are the device's own
// (a command, a unit, a character), and the indirect bit waits for the
// device to finish.
struct IotName {
  std::uint32_t code;
  std::string_view name;
};

// Devices named by bits 12-17 alone; the simulator writes their bits 5-11
// after the name, as "I" when only the indirect bit is set, else in octal.
inline constexpr std::array<IotName, 12> kIotDevices = {{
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
inline constexpr std::array<IotName, 34> kIotCommands = {{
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

// Operate group: each bit of 5-13 is an operation of its own; bits 14-17
// clear (1-7) or set (011-017) a program flag. 010 sets no flag, and the
// simulator shows such a word in octal.
inline constexpr std::array<BitName, 9> kOperations = {{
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

// The PDP-1D's special group, an operate group of its own, with bits 5-15
// named one by one and bits 16-17 as FF1 and FF2.
inline constexpr std::array<BitName, 10> kSpecialOperations = {{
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

inline constexpr std::array<BitName, 2> kFlipFlops = {{{1, "FF1"}, {2, "FF2"}}};

}  // namespace tapewise::instruction_names

#endif  // TAPEWISE_PROGRAM_INSTRUCTION_NAMES_H
