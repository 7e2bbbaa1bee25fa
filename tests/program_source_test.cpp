// A program tape given back as MACRO source: each kind of word in the form
// it is written, the whole source of small tapes written out word by word,
// and the source read the same however the tape is cut.
#include "tapewise/program_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <iomanip>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "program_source/macro_forms.h"
#include "tapewise/program_tape.h"

namespace tapewise {
namespace {

// A word's three frames, as the reader takes them: 0x80 and six bits each,
// the highest first.
std::string frames(std::uint32_t word) {
  return {static_cast<char>(0x80 | ((word >> 12) & 077)),
          static_cast<char>(0x80 | ((word >> 6) & 077)), static_cast<char>(0x80 | (word & 077))};
}
std::string words(std::initializer_list<std::uint32_t> list) {
  std::string tape;
  for (const std::uint32_t word : list) tape += frames(word);
  return tape;
}

struct FormCase {
  std::uint32_t word;
  const char* text;  // with the address as a number; nullptr for no form
  bool names_address = false;
  friend void PrintTo(const FormCase& c, std::ostream* os) {
    *os << std::oct << std::setw(6) << std::setfill('0') << c.word;
  }
};

class Form : public ::testing::TestWithParam<FormCase> {};

TEST_P(Form, IsWrittenAsMacroWritesIt) {
  const FormCase& c = GetParam();
  const std::optional<source::MacroForm> form = source::macro_form(c.word);
  if (c.text == nullptr) {
    EXPECT_FALSE(form.has_value()) << numeric_text(*form);
    return;
  }
  ASSERT_TRUE(form.has_value());
  EXPECT_EQ(numeric_text(*form), c.text);
  EXPECT_EQ(form->address.has_value(), c.names_address);
}

// The values MACRO gives the names: memory reference opcodes in bits 0-4,
// i = 010000, the groups' opcodes skp 640000, sft 660000, iot 720000, opr
// 760000 with their bits; a second name of a group takes the opcode away
// again, since MACRO adds.
INSTANTIATE_TEST_SUITE_P(
    Words, Form,
    ::testing::Values(
        // Memory reference: the address is the tag's to write.
        FormCase{0200100, "lac 100", true}, FormCase{0253456, "dac i 3456", true},
        FormCase{0020001, "and 1", true}, FormCase{0100006, "xct 6", true},
        FormCase{0600000, "jmp 0", true}, FormCase{0627777, "jsp 7777", true},
        FormCase{0540017, "mul 17", true}, FormCase{0560017, "div 17", true},
        // jda is opcode 07 with the indirect bit; cal always calls 100, and
        // law's address is a number: both written as numbers.
        FormCase{0170123, "jda 123", true}, FormCase{0160123, "cal 123"},
        FormCase{0700017, "law 17"}, FormCase{0710041, "law i 41"}, FormCase{0700000, "law"},
        // Skip group: sza 0100 spa 0200 sma 0400 szo 01000 spi 02000 sni 04000,
        // a sense switch in bits 12-14, a flag in 15-17.
        FormCase{0640100, "sza"}, FormCase{0650100, "sza i"}, FormCase{0642100, "sza spi-skp"},
        FormCase{0652100, "sza spi-skp i"}, FormCase{0640500, "sza sma-skp"},
        FormCase{0647700, "sza spa-skp sma-skp szo-skp spi-skp sni-skp"}, FormCase{0640000, "skp"},
        FormCase{0650000, "skp i"}, FormCase{0640010, "szs 10"}, FormCase{0650070, "szs 70 i"},
        FormCase{0640001, "szf 1"}, FormCase{0650001, "szf 1 i"},
        FormCase{0641011, "szo szs 10-skp szf 1-skp"}, FormCase{0651600, "spa sma-skp szo-skp i"},
        // Shift group: the count is that many ones, ns where they are at the
        // bottom, else the count's bits in octal.
        FormCase{0661003, "ral 2s"}, FormCase{0675017, "sar 4s"}, FormCase{0663777, "rcl 9s"},
        FormCase{0675377, "sar 8s"}, FormCase{0671001, "rar 1s"}, FormCase{0677777, "scr 9s"},
        FormCase{0666077, "sil 6s"}, FormCase{0672177, "rir 7s"}, FormCase{0661070, "ral 70"},
        FormCase{0661000, "ral"}, FormCase{0660000, "sft"}, FormCase{0664000, nullptr},
        // In-out transfer: iot, the wait, the device's bits.
        FormCase{0730003, "iot i 3"}, FormCase{0720007, "iot 7"}, FormCase{0724007, "iot 4007"},
        // Operate group: lia 020 lai 040 lap 0100 cla 0200 hlt 0400 cma 01000
        // lat 02000 cli 04000 cmi 010000; clf 1-7, stf 011-017.
        FormCase{0760200, "cla"}, FormCase{0761200, "cla cma-opr"}, FormCase{0760000, "opr"},
        FormCase{0760400, "hlt"}, FormCase{0760001, "clf 1"}, FormCase{0760017, "stf 7"},
        FormCase{0764201, "cla cli-opr clf 1-opr"}, FormCase{0770000, "cmi"},
        FormCase{0762200, "cla lat-opr"}, FormCase{0760060, "lia lai-opr"},
        FormCase{0760010, nullptr},
        // No form: opcode 00, the special group, and the two zeros, which
        // MACRO may give either of for a sum that is zero.
        FormCase{0000000, nullptr}, FormCase{0001234, nullptr}, FormCase{0740000, nullptr},
        FormCase{0777777, nullptr}, FormCase{0120000, nullptr}));

// A read-in tape, pair by pair: dio Y, the word for Y; then jmp.
std::string read_in_tape(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs,
                         std::uint32_t start) {
  std::string tape;
  for (const auto& [address, word] : pairs) tape += words({0320000 | address, word});
  return tape + words({0600000 | start});
}

// 100 jsp 110, lac 200 (not loaded), sza i, jmp 100, hlt, then 0 where
// hlt goes on, a word nothing reaches, and at 110 the subroutine: dap 111,
// jmp 0 (patched by the dap).
const std::string kSmallTape = read_in_tape({{0100, 0620110},
                                             {0101, 0200200},
                                             {0102, 0650100},
                                             {0103, 0600100},
                                             {0104, 0760400},
                                             {0105, 0000000},
                                             {0106, 0200100},
                                             {0110, 0260111},
                                             {0111, 0600000}},
                                            0100);

const std::string kHowWritten =
    "/ The words the program reaches from its start are written as instructions,\n"
    "/ each address they refer to with a name; the others as octal words, each with\n"
    "/ the instruction it would be in a comment.\n";

TEST(ProgramSource, WritesTheWordsItRunsAsInstructionsAndTheRestAsOctal) {
  EXPECT_EQ(program_source(kSmallTape, "tapes/small.rim"),
            "small.rim as macro source\n"
            "/ The program of the tape small.rim, given back as MACRO source by tapewise.\n"
            "/ The tape is read-in pairs only, with no loader: they store the program, 9\n"
            "/ words, and their jmp starts it at 100.\n"
            "/ Assemble it with tapewise-asm --rim, which punches read-in pairs again.\n" +
                kHowWritten +
                "/ Faults: none.\n"
                "/ Addresses the program names but does not load:\n"
                "j0000=0\n"
                "a0200=200\n"
                "100/\n"
                "j0100,\tjsp s0110\n"        // 14
                "\tlac a0200\n"              // 15
                "\tsza i\n"                  // 16
                "\tjmp j0100\n"              // 17
                "\thlt\n"                    // 18
                "\t0\n"                      // 19
                "\t200100\t\t\t/ lac 100\n"  // 20
                "110/\n"                     // 21
                "s0110,\tdap a0111\n"        // 22
                "a0111,\tjmp j0000\n"        // 23
                "/ Cross-reference: each name, its address, and the lines that refer to it.\n"
                "/ j0000\t0000\t23\n"
                "/ j0100\t0100\t17 start\n"
                "/ s0110\t0110\t14\n"
                "/ a0111\t0111\t22\n"
                "/ a0200\t0200\t15\n"
                "start j0100\n");
}

// A loader of two words at 7700 in the read-in part, then one block that
// loads 200-202 with its checksum punched as 0: dio 200, dio 203 and the
// words sum to 440605 (320200 + 320203 + 600200 + 0 + 1, the carry out of
// bit 0 coming in again at bit 17). The checksum's first frame is 30.
const std::string kBlockTape = read_in_tape({{07700, 0730002}, {07701, 0600000}}, 07700) +
                               words({0320200, 0320203, 0600200, 0, 1, 0, 0600200});

std::string block_source(const std::string& field_paragraph) {
  return "blocks.bin as macro source\n"
         "/ The program of the tape blocks.bin, given back as MACRO source by tapewise.\n"
         "/ The tape's read-in part loads its loader at 7700-7701 and starts it at 7700:\n"
         "/ the loader, which reads the tape's blocks, is not written here. 1 block\n"
         "/ loads the program, 3 words, which starts at 200.\n"
         "/ Assemble it with tapewise-asm, which punches the program in blocks behind a\n"
         "/ loader.\n" +
         field_paragraph + kHowWritten +
         "/ Faults:\n"
         "/   frame 30: block 1: checksum 000000 punched, 440605 computed\n"
         "200/\n"
         "/ fault: frame 30: block 1: checksum 000000 punched, 440605 computed\n"
         "j0200,\tjmp j0200\n"
         "\t0\n"
         "\t1\n"
         "/ Cross-reference: each name, its address, and the lines that refer to it.\n"
         "/ j0200\t0200\t" +
         (field_paragraph.empty() ? "15" : "17") +
         " start\n"
         "start j0200\n";
}

TEST(ProgramSource, NamesTheLoaderAndPlacesTheFaultsAtTheirBlock) {
  EXPECT_EQ(program_source(kBlockTape, "blocks.bin"), block_source(""));
}

// The words of a tape are the same in every field, and so is its source.
TEST(ProgramSource, SaysTheFieldTheTapeWasReadInto) {
  EXPECT_EQ(program_source(kBlockTape, "blocks.bin", 3),
            block_source("/ The tape was read into field 3 (30000-37777): the addresses here are "
                         "the\n"
                         "/ field's own, as a program's are, and the words are the same in every "
                         "field.\n"));
}

TEST(ProgramSource, ReadsTheSameHoweverTheTapeIsCut) {
  const std::string whole = program_source(kBlockTape, "blocks.bin");
  ProgramSourceReader reader("blocks.bin");
  for (const char frame : kBlockTape) reader.write(std::string(1, frame));
  reader.close();
  EXPECT_EQ(reader.source(), whole);
  EXPECT_EQ(reader.program_words(), 3U);
  EXPECT_FALSE(reader.intact());  // its checksum is wrong
  EXPECT_EQ(reader.start(), 0200U);
}

}  // namespace
}  // namespace tapewise
