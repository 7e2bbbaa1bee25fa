// The MACRO assembler: statements and the words the PDP-1 makes of them,
// written out in octal from the machine's own instruction codes (lac is
// 200000, law 700000, the skip group 640000, the operate group 760000, i
// 010000); the errors a wrong source gets, each at its line and column;
// and Spacewar!'s source against the tape a MACRO of today made of it,
// every address both ways.
#include "tapewise/assembler.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tapewise/program_tape.h"

namespace tapewise {
namespace {

std::string octal_text(std::uint32_t value) {
  std::ostringstream text;
  text << std::oct << std::setw(6) << std::setfill('0') << value;
  return text.str();
}

// Every address the assembly loaded, with its word: "100: 200101".
std::vector<std::string> loaded(const ProgramMemory& memory) {
  std::vector<std::string> words;
  for (std::uint32_t address = 0; address < kFieldWords; ++address) {
    if (memory.loaded(address)) {
      std::ostringstream text;
      text << std::oct << address << ": " << octal_text(memory.word(address));
      words.push_back(text.str());
    }
  }
  return words;
}

std::vector<std::string> errors(const Assembly& assembly) {
  std::vector<std::string> texts;
  for (const AssemblyMessage& message : assembly.messages) texts.push_back(message.formatted());
  return texts;
}

// A statement and the words it stores from 100 on.
struct WordCase {
  const char* source;
  std::vector<std::uint32_t> words;
  friend void PrintTo(const WordCase& c, std::ostream* os) { *os << c.source; }
};

class Statement : public ::testing::TestWithParam<WordCase> {};

TEST_P(Statement, StoresItsWords) {
  const WordCase& c = GetParam();
  const Assembly assembly = assemble(std::string("title\n100/\n") + c.source + "\nstart 100\n");
  EXPECT_EQ(errors(assembly), std::vector<std::string>{});
  std::vector<std::string> expected;
  for (std::size_t n = 0; n < c.words.size(); ++n) {
    std::ostringstream text;
    text << std::oct << 0100 + n << ": " << octal_text(c.words[n]);
    expected.push_back(text.str());
  }
  EXPECT_EQ(loaded(assembly.memory), expected);
  EXPECT_EQ(assembly.start, std::optional<std::uint32_t>(0100));
}

INSTANTIATE_TEST_SUITE_P(
    Words, Statement,
    ::testing::Values(
        // Ones' complement: -x turns every bit over, a-b adds -b, the carry
        // out of the top comes round to the bottom.
        WordCase{"-20000", {0757777}}, WordCase{"dpy-4000", {0724007}},
        WordCase{"law i 41", {0710041}}, WordCase{"sza sma-szf", {0640500}},
        WordCase{"cla+cli+clf 1-opr-opr", {0764201}}, WordCase{"-0", {0777777}},
        // The machine's add turns -0 into +0: 1 + 777776.
        WordCase{"1+777776", {0}}, WordCase{"777777-0", {0777777}},
        // Instructions of each group, with i and shift counts.
        WordCase{"lac 1234", {0201234}}, WordCase{"dac i 77", {0250077}},
        WordCase{"jda 100", {0170100}}, WordCase{"sar 4s", {0675017}},
        WordCase{"rcl 9s", {0663777}}, WordCase{"scr 1s", {0677001}},
        WordCase{"szs i 20", {0650020}}, WordCase{"tyi", {0720004}},
        WordCase{"dpy-i 300", {0720307}}, WordCase{"lat", {0762200}}, WordCase{"mus 5", {0540005}},
        WordCase{"dis 5", {0560005}}, WordCase{"ioh", {0730000}}, WordCase{"stf 6", {0760016}},
        // The location counter, blanks that add, and a comment after a blank.
        WordCase{"jmp .\njmp . 1", {0600100, 0600102}}, WordCase{"lac 1 /note", {0200001}},
        // Several words on one line, each ended by a tab.
        WordCase{"1\t2\t3", {1, 2, 3}},
        // A field goes on after a location.
        WordCase{"100/ 7", {7}},
        // Tags, forward and back, several on one line, and a check.
        WordCase{"a, jmp b\nb,c, jmp a\njmp c", {0600101, 0600100, 0600101}},
        WordCase{"x,\n100,\tlac x", {0200100}},
        // Parameters, forward references resolved in the second pass.
        WordCase{"n=m 1\nlac n\nm=5", {0200006}}, WordCase{"n=3\nn=n+n\nn", {6}},
        // Radix.
        WordCase{"decimal\n10\noctal\n10", {012, 010}},
        // Constants, shared by value, placed by constants; variables after
        // them, not loaded.
        WordCase{"lac (5\nadd (5\nsub (lac 7\nconstants", {0200103, 0400103, 0420104, 5, 0200007}},
        WordCase{"lac \\x\ndac \\y\nlac x\nconstants\nvariables", {0200103, 0240104, 0200103}},
        // Repeat.
        WordCase{"repeat 3, 7", {7, 7, 7}}, WordCase{"n=1\nrepeat 3, n=n+n\nn", {010}},
        // Macros: dummies valued at the call, missing ones 0, R and tags
        // in the body counting from each call, a call by a beginning of its
        // name that no other macro shares.
        WordCase{"define pair A,B\nlac A\ndac B\nterm\npair 10, 20", {0200010, 0240020}},
        WordCase{"define one A,B\nA+B\nterminate\none 5", {5}},
        WordCase{"define hop\njmp e+R\ne,\ntermin\nhop\nhop", {0600101, 0600102}},
        WordCase{"define initialize A,B\nlaw B\ndap A\nterm\ninit 7, 3", {0700003, 0260007}},
        WordCase{"define twice A\nrepeat 2, A=A+A\nA\nterm\ntwice 3", {014}},
        WordCase{"define m A\nlac A\nterm\nm (dzm 5\nconstants", {0200101, 0340005}},
        // A define in a body defines when the body is assembled.
        WordCase{"define outer\ndefine inner\n5\nterm\n6\nterm\nouter\ninner\ninner", {6, 5, 5}}));

// Each permanent symbol alone is a word: the opcode in bits 0-4 (and 020000
// a step), the groups' bits as the PDP-1's manuals give them.
struct SymbolCase {
  const char* name;
  std::uint32_t word;
  friend void PrintTo(const SymbolCase& c, std::ostream* os) { *os << c.name; }
};

class PermanentSymbol : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(PermanentSymbol, IsItsWord) {
  const Assembly assembly = assemble(std::string("t\n") + GetParam().name + "\nstart 4\n");
  EXPECT_EQ(errors(assembly), std::vector<std::string>{});
  EXPECT_EQ(loaded(assembly.memory), std::vector<std::string>{"4: " + octal_text(GetParam().word)});
}

INSTANTIATE_TEST_SUITE_P(
    Names, PermanentSymbol,
    ::testing::Values(
        // Memory reference.
        SymbolCase{"and", 0020000}, SymbolCase{"ior", 0040000}, SymbolCase{"xor", 0060000},
        SymbolCase{"xct", 0100000}, SymbolCase{"cal", 0160000}, SymbolCase{"jda", 0170000},
        SymbolCase{"lac", 0200000}, SymbolCase{"lio", 0220000}, SymbolCase{"dac", 0240000},
        SymbolCase{"dap", 0260000}, SymbolCase{"dip", 0300000}, SymbolCase{"dio", 0320000},
        SymbolCase{"dzm", 0340000}, SymbolCase{"add", 0400000}, SymbolCase{"sub", 0420000},
        SymbolCase{"idx", 0440000}, SymbolCase{"isp", 0460000}, SymbolCase{"sad", 0500000},
        SymbolCase{"sas", 0520000}, SymbolCase{"mul", 0540000}, SymbolCase{"mus", 0540000},
        SymbolCase{"div", 0560000}, SymbolCase{"dis", 0560000}, SymbolCase{"jmp", 0600000},
        SymbolCase{"jsp", 0620000}, SymbolCase{"law", 0700000}, SymbolCase{"i", 0010000},
        // Skip group.
        SymbolCase{"skp", 0640000}, SymbolCase{"skip", 0640000}, SymbolCase{"sza", 0640100},
        SymbolCase{"spa", 0640200}, SymbolCase{"sma", 0640400}, SymbolCase{"szo", 0641000},
        SymbolCase{"spi", 0642000}, SymbolCase{"sni", 0644000}, SymbolCase{"szs1", 0640010},
        SymbolCase{"szs7", 0640070}, SymbolCase{"szf1", 0640001}, SymbolCase{"szf7", 0640007},
        SymbolCase{"szs", 0640000}, SymbolCase{"szf", 0640000}, SymbolCase{"clo", 0651600},
        // Shift group, and the counts.
        SymbolCase{"sft", 0660000}, SymbolCase{"ral", 0661000}, SymbolCase{"ril", 0662000},
        SymbolCase{"rcl", 0663000}, SymbolCase{"sal", 0665000}, SymbolCase{"sil", 0666000},
        SymbolCase{"scl", 0667000}, SymbolCase{"rar", 0671000}, SymbolCase{"rir", 0672000},
        SymbolCase{"rcr", 0673000}, SymbolCase{"sar", 0675000}, SymbolCase{"sir", 0676000},
        SymbolCase{"scr", 0677000}, SymbolCase{"1s", 01}, SymbolCase{"2s", 03},
        SymbolCase{"5s", 037}, SymbolCase{"9s", 0777},
        // In-out transfer: the devices waited on with the wait bit.
        SymbolCase{"iot", 0720000}, SymbolCase{"ioh", 0730000}, SymbolCase{"rpa", 0730001},
        SymbolCase{"rpb", 0730002}, SymbolCase{"tyo", 0730003}, SymbolCase{"tyi", 0720004},
        SymbolCase{"ppa", 0730005}, SymbolCase{"ppb", 0730006}, SymbolCase{"dpy", 0730007},
        SymbolCase{"rrb", 0720030}, SymbolCase{"lsm", 0720054}, SymbolCase{"esm", 0720055},
        // Operate group: lat and lap load the AC, so they clear it.
        SymbolCase{"opr", 0760000}, SymbolCase{"lia", 0760020}, SymbolCase{"lai", 0760040},
        SymbolCase{"swp", 0760060}, SymbolCase{"lap", 0760300}, SymbolCase{"cla", 0760200},
        SymbolCase{"hlt", 0760400}, SymbolCase{"cma", 0761000}, SymbolCase{"lat", 0762200},
        SymbolCase{"cli", 0764000}, SymbolCase{"cmi", 0770000}, SymbolCase{"clf", 0760000},
        SymbolCase{"stf", 0760010}, SymbolCase{"clf1", 0760001}, SymbolCase{"stf7", 0760017},
        // The PDP-1D's special group.
        SymbolCase{"spc", 0740000}, SymbolCase{"cml", 0740004}, SymbolCase{"ff1", 0740001}));

// Location assignment: absolute, and moved on from here, with a tag on a
// line of its own taking the location where it stands.
TEST(Location, IsSetAndMovedOn) {
  const Assembly assembly = assemble("title\n1\n103/\t2\n. 1/\t3\np,\n. 2/\np\nstart 4\n");
  EXPECT_EQ(errors(assembly), std::vector<std::string>{});
  EXPECT_EQ(loaded(assembly.memory),
            (std::vector<std::string>{"4: 000001", "103: 000002", "105: 000003", "110: 000106"}));
}

// Errors, each with its line and column and all of them, not only the
// first; no memory comes with them.
struct ErrorCase {
  const char* source;
  std::vector<std::string> messages;
  friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.source; }
};

class WrongSource : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(WrongSource, GetsItsErrors) {
  const ErrorCase& c = GetParam();
  const Assembly assembly = assemble(std::string("title\n") + c.source + "\nstart 4\n", "w.mac");
  EXPECT_EQ(errors(assembly), c.messages);
  EXPECT_FALSE(assembly.ok());
  EXPECT_EQ(assembly.memory.size(), 0U);
  EXPECT_FALSE(assembly.start.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Errors, WrongSource,
    ::testing::Values(
        ErrorCase{"lac x\n\tdac y",
                  {"w.mac:2:5: error: undefined symbol x", "w.mac:3:6: error: undefined symbol y"}},
        ErrorCase{"a, 1\na, 2", {"w.mac:3:1: error: tag a given two values: 4 and 5"}},
        ErrorCase{"tno,7, 1",
                  {"w.mac:2:5: error: location check failed: the location is 4, "
                   "the check says 7"}},
        ErrorCase{"18", {"w.mac:2:2: error: digit 8 in an octal number"}},
        ErrorCase{"decimal\n999999", {"w.mac:3:1: error: number 999999 does not fit in 18 bits"}},
        ErrorCase{"define m A\nA\nterm\nm 1, 2", {"w.mac:5:6: error: m takes 1 argument"}},
        // The define takes the start with it.
        ErrorCase{"define m A\nA",
                  {"w.mac:2:1: error: define without its terminate",
                   "w.mac:4:1: warning: no start: the program has no start "
                   "address"}},
        ErrorCase{"1\n4/ 2",
                  {"w.mac:3:4: error: word assembled over another at 4 (stored by w.mac:2)"}},
        ErrorCase{"text /hello/",
                  {"w.mac:2:1: error: the pseudo-instruction text is not built "
                   "into tapewise"}},
        ErrorCase{"\tflexo abc",
                  {"w.mac:2:2: error: the pseudo-instruction flexo is not built "
                   "into tapewise"}},
        ErrorCase{"char r1\ndimension a(5)\nequals a, b\nnoinput\nexpunge",
                  {"w.mac:2:1: error: the pseudo-instruction char is not built into tapewise",
                   "w.mac:3:1: error: the pseudo-instruction dimension is not built into tapewise",
                   "w.mac:4:1: error: the pseudo-instruction equals is not built into tapewise",
                   "w.mac:5:1: error: the pseudo-instruction noinput is not built into tapewise",
                   "w.mac:6:1: error: the pseudo-instruction expunge is not built into tapewise"}},
        ErrorCase{"term", {"w.mac:2:1: error: term without define"}},
        ErrorCase{"repeat 2, define m", {"w.mac:2:11: error: define cannot be repeated"}},
        // Values that do not fit: a location over 12 bits, and the counter
        // run past the end of memory.
        ErrorCase{"10000/", {"w.mac:2:1: error: location 10000 does not fit in 12 bits"}},
        ErrorCase{"7777/\n1\n2", {"w.mac:4:1: error: the location counter has passed 7777"}},
        // What the first pass must know where it stands.
        ErrorCase{"x/\nx=5",
                  {"w.mac:2:1: error: a location must be known where it is set (it "
                   "uses a symbol defined later)"}},
        ErrorCase{"repeat n, 1\nn=5",
                  {"w.mac:2:1: error: a repeat count must be known where it "
                   "stands (it uses a symbol defined later)"}},
        // A beginning that two macros' names share calls neither.
        ErrorCase{"define ab\n1\nterm\ndefine ac\n2\nterm\na",
                  {"w.mac:8:1: error: undefined symbol a"}},
        ErrorCase{"1 2)", {"w.mac:2:4: error: unexpected ')'"}},
        ErrorCase{"1 \a", {"w.mac:2:3: error: unexpected character 0x07"}},
        ErrorCase{"x, 1\nlac \\x",
                  {"w.mac:3:6: error: x is already a tag; it cannot be a variable"}},
        // Inside a macro: at the body's line, with the call that made it; an
        // argument's own error at the call.
        ErrorCase{"define m A\nlac A zz\nterm\nm 1\nm yy",
                  {"w.mac:3:7: error: undefined symbol zz (in m, called at w.mac:5)",
                   "w.mac:3:7: error: undefined symbol zz (in m, called at w.mac:6)",
                   "w.mac:6:3: error: undefined symbol yy"}},
        // The limits: a macro that calls itself, a repeat too long, constants
        // too deep, a source that never ends.
        ErrorCase{"define loop\nloop\nterm\nloop",
                  {"w.mac:3:1: error: macro calls nest more than 64 deep (does loop call "
                   "itself?) (in loop, called at w.mac:3)"}},
        ErrorCase{"repeat 10001, 1", {"w.mac:2:8: error: repeat 10001 is more than 10000 times"}},
        ErrorCase{"lac ((((((((((((((((((((((((((((((((((1",
                  {"w.mac:2:37: error: constants nest more than 32 deep"}},
        ErrorCase{"define m\nrepeat 10000, 0/\nterm\nrepeat 10000, m",
                  {"w.mac:3:1: error: the source makes more than 262144 statements: a macro or "
                   "repeat without end? (in m, called at w.mac:5)"}}));

// The title is the first line that is not blank; a start without an
// address ends a part, and the next line that is not blank is the next
// part's title. Neither title is assembled.
TEST(Titles, BeginEachPart) {
  const Assembly assembly =
      assemble("\n  \nmacros 1963\n1\nstart\n\nlac 77\n2\nstart 4\n", "p.mac");
  EXPECT_EQ(errors(assembly),
            std::vector<std::string>{"p.mac:7:1: warning: the title line looks like code; it is "
                                     "not assembled"});
  EXPECT_EQ(loaded(assembly.memory), (std::vector<std::string>{"4: 000001", "5: 000002"}));
}

TEST(Titles, WarnWhereTheyLookLikeCode) {
  for (const char* title : {"\tlac 5", "x, 7", "100/", "n=5", "jmp 4", "repeat 2, 1"}) {
    const Assembly assembly = assemble(std::string(title) + "\nstart 4\n", "t.mac");
    EXPECT_EQ(errors(assembly),
              std::vector<std::string>{"t.mac:1:1: warning: the title line looks like code; it "
                                       "is not assembled"})
        << title;
  }
  for (const char* title : {"spacewar 3.1  24 sep 62", "macro fio-dec system@ june 1963"}) {
    EXPECT_EQ(errors(assemble(std::string(title) + "\nstart 4\n")), std::vector<std::string>{})
        << title;
  }
}

TEST(Start, WarnsOfTextAfterItAndOfNone) {
  EXPECT_EQ(errors(assemble("t\n1\nstart 4\n\nlac 5\n", "s.mac")),
            std::vector<std::string>{"s.mac:5:1: warning: text after start is not assembled"});
  const Assembly none = assemble("t\n1\n", "s.mac");
  EXPECT_EQ(errors(none),
            std::vector<std::string>{"s.mac:2:1: warning: no start: the program has no start "
                                     "address"});
  EXPECT_TRUE(none.ok());
  EXPECT_FALSE(none.start.has_value());
  EXPECT_EQ(loaded(none.memory), std::vector<std::string>{"4: 000001"});
}

// CR LF reads as LF, columns and all.
TEST(LineEnds, CrLfIsLf) {
  const Assembly assembly = assemble("t\r\n100/\r\nlac 5\t/ note\r\nzz\r\nstart 100\r\n", "c.mac");
  EXPECT_EQ(errors(assembly), std::vector<std::string>{"c.mac:4:1: error: undefined symbol zz"});
  const Assembly good = assemble("t\r\n100/\r\nlac 5\t/ note\r\nstart 100\r\n");
  EXPECT_EQ(loaded(good.memory), std::vector<std::string>{"100: 200005"});
  EXPECT_EQ(good.start, std::optional<std::uint32_t>(0100));
  ASSERT_EQ(good.listing.size(), 4U);
  EXPECT_EQ(good.listing[2].text, "lac 5\t/ note");
}

// Files are read one after another as one source: the macros of the first
// serve the second, and each message names its own file.
TEST(Files, AreOneSource) {
  const Assembly assembly = assemble(std::vector<AssemblySource>{
      {"macros.mac", "macros\ndefine put A\nlac A\nterm\ndefine bad\nlac yy\nterm\nstart\n"},
      {"main.mac", "main\n100/\nput 7\nput zz\nbad\nstart 100\n"}});
  EXPECT_EQ(errors(assembly),
            (std::vector<std::string>{
                "macros.mac:6:5: error: undefined symbol yy (in bad, called at main.mac:5)",
                "main.mac:4:5: error: undefined symbol zz"}));
  const Assembly good = assemble(
      std::vector<AssemblySource>{{"macros.mac", "macros\ndefine put A\nlac A\nterm\nstart\n"},
                                  {"main.mac", "main\n100/\nput 7\nstart 100\n"}});
  EXPECT_EQ(loaded(good.memory), std::vector<std::string>{"100: 200007"});
}

// The listing: each word with the line that made it (a macro call's words
// with the call), the constants with the line that places them, and a line
// that stores nothing once, without location or word.
TEST(Listing, GivesEachWordItsLine) {
  const Assembly assembly =
      assemble("t\n100/\ndefine two A\nA\nA\nterm\ntwo 3\nlac (5\nconstants\nstart 100\n", "l.mac");
  ASSERT_TRUE(assembly.ok());
  std::vector<std::string> listed;
  for (const AssemblyListingLine& entry : assembly.listing) {
    std::ostringstream text;
    text << entry.file << ':' << entry.line << ' ';
    if (entry.location) text << std::oct << *entry.location << ' ';
    if (entry.word) text << octal_text(*entry.word) << ' ';
    text << entry.text;
    listed.push_back(text.str());
  }
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "l.mac:1 t", "l.mac:2 100/", "l.mac:3 define two A", "l.mac:4 A",
                        "l.mac:5 A", "l.mac:6 term", "l.mac:7 100 000003 two 3",
                        "l.mac:7 101 000003 two 3", "l.mac:8 102 200103 lac (5",
                        "l.mac:9 103 000005 constants", "l.mac:10 start 100"}));
}

// Without a listing, the rest is what it is with one: the words of a macro
// call and of constants, the start, the symbols and the messages.
TEST(Listing, IsLeftOutWhenNotWanted) {
  const std::vector<AssemblySource> good = {
      {"l.mac", "t\n100/\ndefine two A\nA\nA\nterm\ntwo 3\nlac (5\nconstants\nstart 100\n"}};
  const Assembly assembly = assemble(good, AssemblyOptions{false});
  ASSERT_TRUE(assembly.ok());
  EXPECT_TRUE(assembly.listing.empty());
  EXPECT_EQ(loaded(assembly.memory),
            (std::vector<std::string>{"100: 000003", "101: 000003", "102: 200103", "103: 000005"}));
  EXPECT_EQ(assembly.start, std::optional<std::uint32_t>(0100));
  ASSERT_EQ(assembly.symbols.size(), 1U);
  EXPECT_EQ(assembly.symbols[0].name, "two");
  const Assembly bad =
      assemble(std::vector<AssemblySource>{{"b.mac", "t\n100/\nlac zz\nstart 100\n"}},
               AssemblyOptions{false});
  EXPECT_TRUE(bad.listing.empty());
  EXPECT_EQ(errors(bad), std::vector<std::string>{"b.mac:3:5: error: undefined symbol zz"});
}

// The source's own symbols, sorted, each with its kind; no permanent ones.
TEST(Symbols, AreTheSourcesOwn) {
  const Assembly assembly =
      assemble("t\n100/\nb, lac \\v\nn=3\ndefine m\nterm\nvariables\nstart 100\n");
  ASSERT_TRUE(assembly.ok());
  std::vector<std::string> symbols;
  for (const AssemblySymbol& symbol : assembly.symbols) {
    std::ostringstream text;
    text << symbol.name << ' ' << std::oct << symbol.value << ' ' << static_cast<int>(symbol.kind);
    symbols.push_back(text.str());
  }
  // Kinds: 0 tag, 1 parameter, 2 variable, 3 macro.
  EXPECT_EQ(symbols, (std::vector<std::string>{"b 100 0", "m 0 3", "n 3 1", "v 101 2"}));
}

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Spacewar! 3.1 gives the memory its tape loads, address for address, and
// nothing else: the tape's read-in part loads only its loader, at
// 7751-7775, which is no part of the program.
TEST(Spacewar, AssemblesToItsTape) {
  const std::string data = TAPEWISE_TEST_DATA "/spacewar/";
  const std::string source = read_file(data + "spacewar.mac");
  const std::string tape = read_file(data + "spacewar.rim");
  ASSERT_FALSE(source.empty());
  ASSERT_FALSE(tape.empty());
  const Assembly assembly = assemble(source, "spacewar.mac");
  EXPECT_EQ(errors(assembly), std::vector<std::string>{});
  ASSERT_TRUE(assembly.ok());
  const Program program = read_program(tape);
  ASSERT_TRUE(program.intact());
  ProgramMemory expected;
  for (std::uint32_t address = 0; address < kFieldWords; ++address) {
    if (program.memory.loaded(address) && !(address >= 07751 && address <= 07775)) {
      expected.load(address, program.memory.word(address));
    }
  }
  // Both ways: what the tape loads and the assembly does not, and what the
  // assembly stores that the tape does not.
  EXPECT_EQ(loaded(assembly.memory), loaded(expected));
  EXPECT_EQ(assembly.memory.size(), 2537U - 21U);
  EXPECT_EQ(assembly.start, std::optional<std::uint32_t>(4));
}

}  // namespace
}  // namespace tapewise
