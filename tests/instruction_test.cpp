// A word as an instruction: one word of each kind, and its text as the
// PDP-1 simulator's "examine -m" shows it at an address in field 0. The
// test Pdp1.Instructions (tests/pdp1/instructions_check.sh) holds every
// word against the simulator itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>

#include "tapewise/program_tape.h"

namespace tapewise {
namespace {

struct Case {
  std::uint32_t word;
  const char* text;
  friend void PrintTo(const Case& c, std::ostream* os) {
    std::ostringstream octal;
    octal << std::oct << std::setw(6) << std::setfill('0') << c.word;
    *os << octal.str();
  }
};

class Instruction : public ::testing::TestWithParam<Case> {};

TEST_P(Instruction, ReadsAsTheSimulatorShowsIt) {
  EXPECT_EQ(instruction(GetParam().word), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Words, Instruction,
    ::testing::Values(
        // Memory reference: the opcode in bits 0-4, I in bit 5, the address.
        Case{0200100, "LAC 100"}, Case{0253456, "DAC I 3456"},
        // Opcode 07: CAL without I, JDA with it, neither with an I shown.
        Case{0160123, "CAL 123"}, Case{0170123, "JDA 123"},
        // LAW: the number itself, or with I its negative.
        Case{0700017, "LAW 17"}, Case{0717777, "LAW I 7777"},
        // Shifts count the ones in bits 9-17; bits 5-8 say which shift.
        Case{0661007, "RAL 3"}, Case{0677777, "SCR 9"}, Case{0660000, "SFT"},
        Case{0664000, "664000"},
        // Skips: conditions, a sense switch, a flag, I to skip on the opposite.
        Case{0640000, "SKP"}, Case{0650200, "SPA I"}, Case{0642071, "SPI SZS7 SZF1"},
        Case{0640003, "SZF3"}, Case{0640013, "SZS1 SZ3"}, Case{0651600, "CLO"},
        // Operate: each bit an operation, and a flag cleared or set.
        Case{0760000, "OPR"}, Case{0764200, "CLA CLI"}, Case{0760417, "HLT STF7"},
        Case{0760010, "760010"}, Case{0760060, "SWP"},
        // IOT: devices with their bits 5-11, and whole commands.
        Case{0720003, "TYO"}, Case{0730001, "RPA I"}, Case{0722105, "PPA 2100"},
        Case{0730000, "IOH"}, Case{0720033, "CKS"}, Case{0720012, "720012"},
        // The PDP-1D's special group.
        Case{0740000, "SPC"}, Case{0750030, "CLL SZL I"}, Case{0740123, "LIA LAP FF3"},
        Case{0740007, "740007"},
        // No instruction: opcode 00, and bits above the word's 18 ignored.
        Case{0012345, "012345"}, Case{01200100, "LAC 100"}));

}  // namespace
}  // namespace tapewise

namespace tapewise {
namespace {

// In another field a memory reference reaches into that field, as the
// simulator shows it; LAW's number and the groups stay as they are.
TEST(InstructionAt, AMemoryReferenceNamesAnAddressInTheWordsField) {
  EXPECT_EQ(instruction(0200100, 030100), "LAC 30100");
  EXPECT_EQ(instruction(0170100, 037777), "JDA 30100");
  EXPECT_EQ(instruction(0600100, 0170000), "JMP 170100");
  EXPECT_EQ(instruction(0700100, 030100), "LAW 100");
  EXPECT_EQ(instruction(0661007, 030100), "RAL 3");
  EXPECT_EQ(instruction(0200100, 07777), "LAC 100");
}

}  // namespace
}  // namespace tapewise

namespace tapewise {
namespace {

// Memory as --memory and --disassemble print it: the addresses loaded in
// ascending order, whatever order they were loaded in, with the field
// added, each word in six digits or as an instruction at its address.
TEST(MemoryLines, AnAddressLoadedALineInOrderWithItsField) {
  ProgramMemory memory(3);
  memory.load(0101, 0600100);
  memory.load(07777, 7);
  memory.load(0100, 0200100);
  EXPECT_EQ(memory_lines(memory, MemoryLines::kWords),
            "30100:\t200100\n30101:\t600100\n37777:\t000007\n");
  EXPECT_EQ(memory_lines(memory, MemoryLines::kInstructions),
            "30100:\tLAC 30100\n30101:\tJMP 30100\n37777:\t000007\n");
  EXPECT_EQ(memory_lines(ProgramMemory(), MemoryLines::kWords), "");
}

}  // namespace
}  // namespace tapewise
