// A program tape given back as MACRO source: each kind of word in the form
// it is written, the whole source of small tapes written out word by word,
// and the source read the same however the tape is cut.
#include "tapewise/program_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iomanip>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "program_source/macro_forms.h"
#include "tapewise/assembler.h"
#include "tapewise/program_tape.h"
#include "test_support.h"

namespace tapewise {
namespace {

using test_support::words_tape;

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
// i = 010000, the groups' opcodes skp 640000, sft 660000, iot 720000, spc
// 740000, opr 760000 with their bits; a second name of a group takes the
// opcode away again, since MACRO adds.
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
        FormCase{0641011, "szo szs 10-skp szf 1-skp"}, FormCase{0651600, "clo"},
        FormCase{0641600, "spa sma-skp szo-skp"},
        // Shift group: the count is that many ones, ns where they are at the
        // bottom, else the count's bits in octal.
        FormCase{0661003, "ral 2s"}, FormCase{0675017, "sar 4s"}, FormCase{0663777, "rcl 9s"},
        FormCase{0675377, "sar 8s"}, FormCase{0671001, "rar 1s"}, FormCase{0677777, "scr 9s"},
        FormCase{0666077, "sil 6s"}, FormCase{0672177, "rir 7s"}, FormCase{0661070, "ral 70"},
        FormCase{0661000, "ral"}, FormCase{0660000, "sft"}, FormCase{0664000, nullptr},
        // In-out transfer: a command by its name (cks 720033, ioh 730000); a
        // device by its name, whose value waits (010000) for tyo 730003 and
        // dpy 730007 but not for tyi 720004; any other as iot and its bits.
        FormCase{0730003, "tyo"}, FormCase{0720003, "tyo-i"}, FormCase{0720004, "tyi"},
        FormCase{0730004, "tyi i"}, FormCase{0720007, "dpy-i"}, FormCase{0724007, "dpy-i 4000"},
        FormCase{0720033, "cks"}, FormCase{0730000, "ioh"}, FormCase{0720021, "iot 21"},
        FormCase{0730077, "iot i 77"},
        // Operate group: lia 020 lai 040 lap 0100 cla 0200 hlt 0400 cma 01000
        // lat 02000 cli 04000 cmi 010000; clf 1-7, stf 011-017.
        FormCase{0760200, "cla"}, FormCase{0761200, "cla cma-opr"}, FormCase{0760000, "opr"},
        FormCase{0760400, "hlt"}, FormCase{0760001, "clf 1"}, FormCase{0760017, "stf 7"},
        FormCase{0764201, "cla cli-opr clf 1-opr"}, FormCase{0770000, "cmi"},
        FormCase{0760060, "lia lai-opr"},
        // lat is 762200 and lap 760300: each clears the AC first.
        FormCase{0762200, "lat"}, FormCase{0760300, "lap"}, FormCase{0762000, "opr 2000"},
        FormCase{0760100, "opr 100"}, FormCase{0762300, "lap 2000"},
        FormCase{0763200, "cma lat-opr"},
        // The special group: spc 740000, cml 04, cll 010, ff1 1, ff2 2.
        FormCase{0740000, "spc"}, FormCase{0740004, "cml"}, FormCase{0740003, "ff1 ff2-spc"},
        FormCase{0750014, "cml cll-spc i"}, FormCase{0760010, nullptr},
        // The PDP-1D's lch.
        FormCase{0120000, "lch 0", true},
        // No form: opcode 00, and the two zeros, which MACRO may give
        // either of for a sum that is zero.
        FormCase{0000000, nullptr}, FormCase{0001234, nullptr}, FormCase{0777777, nullptr}));

struct CommentCase {
  std::uint32_t word;
  const char* comment;  // nullptr for none
  friend void PrintTo(const CommentCase& c, std::ostream* os) {
    *os << std::oct << std::setw(6) << std::setfill('0') << c.word;
  }
};

class DataComment : public ::testing::TestWithParam<CommentCase> {};

TEST_P(DataComment, SaysWhatTheWordPlainlyIs) {
  const CommentCase& c = GetParam();
  const std::optional<std::string> comment = source::data_comment(c.word);
  if (c.comment == nullptr) {
    EXPECT_FALSE(comment.has_value()) << *comment;
  } else {
    EXPECT_EQ(comment, std::optional<std::string>(c.comment));
  }
}

// An instruction as it would be written; a word of the special group
// (740000-757777) or of more names than an instruction has as the negative
// number it is, 777777 minus the word; a positive number of opcode 0, and
// the two zeros, with nothing.
INSTANTIATE_TEST_SUITE_P(
    Words, DataComment,
    ::testing::Values(CommentCase{0200100, "lac 100"}, CommentCase{0710041, "law i 41"},
                      CommentCase{0675017, "sar 4s"}, CommentCase{0640500, "sza sma-skp"},
                      CommentCase{0652100, "sza spi-skp i"}, CommentCase{0160000, "cal"},
                      CommentCase{0757777, "-20000"}, CommentCase{0747777, "-30000"},
                      CommentCase{0756103, "-21674"}, CommentCase{0740000, "-37777"},
                      CommentCase{0647700, "-130077"}, CommentCase{0773777, "-4000"},
                      CommentCase{0006000, nullptr}, CommentCase{0000001, nullptr},
                      CommentCase{0000000, nullptr}, CommentCase{0777777, nullptr}));

// A read-in tape, pair by pair: dio Y, the word for Y; then jmp.
std::string read_in_tape(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs,
                         std::uint32_t start) {
  std::string tape;
  for (const auto& [address, word] : pairs) tape += words_tape({0320000 | address, word});
  return tape + words_tape({0600000 | start});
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
    "/ each address they refer to with a name. They are followed through jumps,\n"
    "/ both ways of a skip, calls and the word after them, and the word an xct\n"
    "/ runs; through an indirect word only where the tape loads it and no\n"
    "/ instruction run stores into it; and from 3, where a break goes, once an esm\n"
    "/ turns the sequence break on. The other words are octal, each with what it\n"
    "/ plainly is in a comment.\n";

TEST(ProgramSource, WritesTheWordsItRunsAsInstructionsAndTheRestAsOctal) {
  EXPECT_EQ(program_source(kSmallTape, "tapes/small.rim"),
            "source of small.rim\n"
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
                "j0100,\tjsp s0110\n"        // 18
                "\tlac a0200\n"              // 19
                "\tsza i\n"                  // 20
                "\tjmp j0100\n"              // 21
                "\thlt\n"                    // 22
                "\t0\n"                      // 23
                "\t200100\t\t\t/ lac 100\n"  // 24
                "110/\n"                     // 25
                "s0110,\tdap a0111\n"        // 26
                "a0111,\tjmp j0000\n"        // 27
                "/ Cross-reference: each name, its address, and the lines that refer to it.\n"
                "/ j0000\t0000\t27\n"
                "/ j0100\t0100\t21 start\n"
                "/ s0110\t0110\t18\n"
                "/ a0111\t0111\t26\n"
                "/ a0200\t0200\t19\n"
                "start j0100\n");
}

// Words after a jmp to itself, which the machine never runs: a number of the special
// group, a small number and an instruction, each commented as it reads.
TEST(ProgramSource, CommentsTheWordsItDoesNotRunShortly) {
  const std::string text = program_source(
      read_in_tape({{0100, 0600100}, {0101, 0757777}, {0102, 06000}, {0103, 0200100}}, 0100),
      "data.rim");
  EXPECT_EQ(text.substr(text.find("\n100/\n") + 1),
            "100/\n"
            "j0100,\tjmp j0100\n"
            "\t757777\t\t\t/ -20000\n"
            "\t6000\n"
            "\t200100\t\t\t/ lac 100\n"
            "/ Cross-reference: each name, its address, and the lines that refer to it.\n"
            "/ j0100\t0100\t15 start\n"
            "start j0100\n");
}

// The other ways the machine goes on: jda 210 at 200, whose return passes
// over the 7 after it (no instruction: the subroutine's argument); xct 206,
// which runs law 5 there and goes on at 203; jmp i 207, through a word that
// nothing stores into, so to the 204 it holds: cal there, which returns
// past the 0 after it; at 210 the jda's word, and the subroutine's jmp i
// 210, which the jda stores into and so is not followed.
const std::string kCallTape = read_in_tape({{0200, 0170210},
                                            {0201, 0000007},
                                            {0202, 0100206},
                                            {0203, 0610207},
                                            {0204, 0160000},
                                            {0205, 0000000},
                                            {0206, 0700005},
                                            {0207, 0000204},
                                            {0210, 0000000},
                                            {0211, 0610210}},
                                           0200);

TEST(ProgramSource, FollowsCallsXctAndAnIndirectJumpThroughAWordLeftAsLoaded) {
  const std::string text = program_source(kCallTape, "calls.rim");
  EXPECT_EQ(text.substr(text.find("\n200/\n") + 1),
            "200/\n"
            "j0200,\tjda s0210\n"  // 15
            "\t7\n"                // 16
            "\txct a0206\n"        // 17
            "\tjmp i a0207\n"      // 18
            "j0204,\tcal\n"        // 19
            "\t0\n"                // 20
            "a0206,\tlaw 5\n"      // 21
            "a0207,\tj0204\n"      // 22
            "s0210,\t0\n"          // 23
            "\tjmp i s0210\n"      // 24
            "/ Cross-reference: each name, its address, and the lines that refer to it.\n"
            "/ j0200\t0200\tstart\n"
            "/ j0204\t0204\t22\n"
            "/ a0206\t0206\t17\n"
            "/ a0207\t0207\t18\n"
            "/ s0210\t0210\t15 24\n"
            "start j0200\n");
  EXPECT_NE(text.find("\n/ Faults: none.\n200/\n"), std::string::npos) << text;
}

// An indirect jump through a word that an instruction the program runs
// stores into goes where that store decides, and is not followed: jmp i
// 106 at 102, with 106 holding 103 (a hlt), 107 holding 106, 110 105 and
// 111 a cla.
struct StoreCase {
  const char* what;
  std::uint32_t first;
  std::uint32_t second;
  const char* hlt_line;
  friend void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.what; }
};

class IndirectJump : public ::testing::TestWithParam<StoreCase> {};

TEST_P(IndirectJump, IsFollowedOnlyThroughAWordNothingStoresInto) {
  const StoreCase& c = GetParam();
  const std::string text = program_source(read_in_tape({{0100, c.first},
                                                        {0101, c.second},
                                                        {0102, 0610106},
                                                        {0103, 0760400},
                                                        {0106, 0000103},
                                                        {0107, 0000106},
                                                        {0110, 0000105},
                                                        {0111, 0760200}},
                                                       0100));
  EXPECT_NE(text.find(std::string("\n") + c.hlt_line + "\n"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Stores, IndirectJump,
    ::testing::Values(
        // dac 106: stored by name.
        StoreCase{"dac", 0240106, 0760200, "\t760400\t\t\t/ hlt"},
        // dac i 107: through 107, which holds 106 and is left as loaded.
        StoreCase{"dac_through_known", 0250107, 0760200, "\t760400\t\t\t/ hlt"},
        // dio 110 then dac i 110: through a word changed, so anywhere, not
        // only at the 105 that 110 holds as loaded.
        StoreCase{"dac_through_changed", 0320110, 0250110, "\t760400\t\t\t/ hlt"},
        // xct 111, which dac 111 after it changes: what it runs is not
        // known, and may store anywhere.
        StoreCase{"xct_of_changed", 0100111, 0240111, "\t760400\t\t\t/ hlt"},
        // idx 106 and isp 106 count it on.
        StoreCase{"idx", 0440106, 0760200, "\t760400\t\t\t/ hlt"},
        StoreCase{"isp", 0460106, 0760200, "\t760400\t\t\t/ hlt"},
        // dac 107 stores into the other word: 106 is left, and followed.
        StoreCase{"dac_elsewhere", 0240107, 0760200, "j0103,\thlt"}));

// The sequence break, which the machine starts with off, is entered at 3
// once the program's esm turns it on; the break keeps the PC at 1, so the
// jmp i 1 that ends the break routine at 110 goes where the break came from,
// not to the 102 that the tape loads at 1.
std::string break_tape(std::uint32_t first) {
  return read_in_tape({{0001, 0000102},
                       {0003, 0600110},
                       {0100, first},
                       {0101, 0600101},
                       {0102, 0760400},
                       {0110, 0610001}},
                      0100);
}

TEST(ProgramSource, EntersTheSequenceBreakAtThreeOnlyWhereTheProgramTurnsItOn) {
  const std::string on = program_source(break_tape(0720055));  // esm
  EXPECT_EQ(on.substr(on.find("\n1/\n") + 1),
            "1/\n"
            "a0001,\t102\n"
            "3/\n"
            "j0003,\tjmp j0110\n"
            "100/\n"
            "j0100,\tesm\n"
            "j0101,\tjmp j0101\n"
            "\t760400\t\t\t/ hlt\n"
            "110/\n"
            "j0110,\tjmp i a0001\n"
            "/ Cross-reference: each name, its address, and the lines that refer to it.\n"
            "/ a0001\t0001\t24\n"
            "/ j0100\t0100\tstart\n"
            "/ j0101\t0101\t21\n"
            "/ j0110\t0110\t18\n"
            "start j0100\n");
  const std::string off = program_source(break_tape(0760200));  // cla
  EXPECT_NE(off.find("\n3/\n\t600110\t\t\t/ jmp 110\n"), std::string::npos) << off;
}

// A loader of two words at 7700 in the read-in part, then one block that
// loads 200-202 with its checksum punched as 0: dio 200, dio 203 and the
// words sum to 440605 (320200 + 320203 + 600200 + 0 + 1, the carry out of
// bit 0 coming in again at bit 17). The checksum's first frame is 30.
const std::string kBlockTape = read_in_tape({{07700, 0730002}, {07701, 0600000}}, 07700) +
                               words_tape({0320200, 0320203, 0600200, 0, 1, 0, 0600200});

std::string block_source(const std::string& field_paragraph) {
  return "source of blocks.bin\n"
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
         (field_paragraph.empty() ? "19" : "21") +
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

// Every word that has a form assembles back to exactly itself: the forms
// of all 2^18 words, 04000 to a source, with each address as a number.
TEST(ProgramSource, EveryFormAssemblesBackToItsWord) {
  std::size_t formed = 0;
  for (std::uint32_t first = 0; first <= 0777777; first += 04000) {
    std::string text = "forms\n0/\n";
    std::vector<std::uint32_t> words;
    for (std::uint32_t word = first; word < first + 04000; ++word) {
      if (const auto form = source::macro_form(word)) {
        text += "\t" + numeric_text(*form) + "\n";
        words.push_back(word);
      }
    }
    const Assembly assembly = assemble(text, "forms.mac");
    ASSERT_TRUE(assembly.ok()) << assembly.messages.front().formatted();
    for (std::uint32_t address = 0; address < words.size(); ++address) {
      ASSERT_EQ(assembly.memory.word(address), words[address])
          << std::oct << words[address] << " written "
          << numeric_text(*source::macro_form(words[address]));
    }
    formed += words.size();
  }
  // All but opcode 0, the two zeros and the shapes no group has.
  EXPECT_GT(formed, 0777777U - 020000U - 010000U);
}

std::map<std::uint32_t, std::uint32_t> loaded(const ProgramMemory& memory) {
  std::map<std::uint32_t, std::uint32_t> words;
  for (std::uint32_t address = 0; address < kFieldWords; ++address) {
    if (memory.loaded(address)) words[address] = memory.word(address);
  }
  return words;
}

// The source assembles into exactly the words and start given, without a
// word of warning but that a program without a start has none.
void expect_assembles_to(const std::string& text, const ProgramMemory& memory,
                         std::optional<std::uint32_t> start) {
  const Assembly assembly = assemble(text, "given.mac");
  for (const AssemblyMessage& message : assembly.messages) {
    const bool no_start = message.severity == AssemblySeverity::kWarning &&
                          message.text.find("no start") != std::string::npos;
    if (!no_start || start) ADD_FAILURE() << message.formatted();
  }
  EXPECT_EQ(loaded(assembly.memory), loaded(memory));
  EXPECT_EQ(assembly.start, start);
}

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(text.empty()) << path;
  return text;
}

// The program tapes of the suite: the example read-in tape, as it loads;
// Spacewar!, whose read-in part is its loader at 7751-7775; and the two
// small tapes above.
TEST(ProgramSource, AssemblesIntoTheProgramOfEachTape) {
  const std::string rim = read_file(TAPEWISE_EXAMPLES_DIR "/program.rim");
  const Program example = read_program(rim);
  expect_assembles_to(program_source(rim, "program.rim"), example.memory, 0100U);

  const std::string spacewar = read_file(TAPEWISE_TEST_DATA "/spacewar/spacewar.rim");
  const Program program = read_program(spacewar);
  ProgramMemory blocks;
  for (std::uint32_t address = 0; address < kFieldWords; ++address) {
    if (program.memory.loaded(address) && (address < 07751 || address > 07775))
      blocks.load(address, program.memory.word(address));
  }
  expect_assembles_to(program_source(spacewar, "spacewar.rim"), blocks, 4U);

  ProgramMemory small;
  for (const auto& [address, word] :
       std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0100, 0620110},
                                                            {0101, 0200200},
                                                            {0102, 0650100},
                                                            {0103, 0600100},
                                                            {0104, 0760400},
                                                            {0105, 0},
                                                            {0106, 0200100},
                                                            {0110, 0260111},
                                                            {0111, 0600000}}) {
    small.load(address, word);
  }
  expect_assembles_to(program_source(kSmallTape), small, 0100U);
  // A tape named as if it were code gives a title that is not.
  expect_assembles_to(program_source(kSmallTape, "lac.rim"), small, 0100U);
  expect_assembles_to(program_source(kSmallTape, "100/tape"), small, 0100U);
  ProgramMemory block;
  block.load(0200, 0600200);
  block.load(0201, 0);
  block.load(0202, 1);
  expect_assembles_to(program_source(kBlockTape), block, 0200U);
}

// Random programs: words at random addresses, some of them instructions
// that refer to others (jumps, calls, skips, loads, xct) and the rest
// random, with a random start; each as memory, as a read-in tape and as
// blocks behind a loader.
TEST(ProgramSource, RandomProgramsAssembleBackExactly) {
  constexpr std::array<std::uint32_t, 12> kReferring = {0600000, 0620000, 0170000, 0100000,
                                                        0200000, 0240000, 0610000, 0460000,
                                                        0520000, 0260000, 0640100, 0650200};
  for (unsigned seed = 0; seed < 60; ++seed) {
    std::mt19937 random(seed);
    ProgramMemory memory;
    const std::uint32_t runs = 1 + random() % 6;
    for (std::uint32_t run = 0; run < runs; ++run) {
      const std::uint32_t first = random() % 07700;
      const std::uint32_t length = 1 + random() % 0100;
      for (std::uint32_t address = first; address < first + length; ++address) {
        std::uint32_t word = random() & 0777777;
        if (random() % 2 == 0) {
          const std::uint32_t opcode = kReferring[random() % kReferring.size()];
          word = opcode >= 0640000 ? opcode : opcode | ((first + random() % (length + 2)) & 07777);
        }
        memory.load(address, word);
      }
    }
    const std::optional<std::uint32_t> start =
        random() % 8 == 0 ? std::nullopt : std::optional<std::uint32_t>(random() % 07777);
    SCOPED_TRACE("seed " + std::to_string(seed));
    expect_assembles_to(memory_source(memory, start, "random"), memory, start);
    if (!start) continue;
    expect_assembles_to(program_source(punch_read_in(memory, *start, 5, 5), "random.rim"), memory,
                        start);
    ProgramMemory loader;
    loader.load(07775, 0);
    loader.load(07776, 0600000);
    expect_assembles_to(
        program_source(punch_blocks(punch_read_in(loader, 07775), memory, *start, 020),
                       "random.bin"),
        memory, start);
  }
}

}  // namespace
}  // namespace tapewise
