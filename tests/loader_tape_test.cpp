// Tapes that load themselves (tapewise/loader_tape.h): where the loader
// goes, the tape's read-in part and blocks as the reader reads them back,
// the refusal of a program that leaves the loader no room, and memory
// listings read back.
//
// Words on tape are three frames, 0x80 with six bits each, the high bits
// first: 320100 ("dio 100") is 9A 81 80.
#include "tapewise/loader_tape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tapewise/program_tape.h"
#include "test_support.h"

namespace tapewise {
namespace {

using test_support::from_hex;
using test_support::to_hex;

// The loader is 29 words: loader.mac's 27 instructions and its two words
// of data. Its usual place ends at 7775, as spacewar's loader does, so it
// begins 28 (034) below it, at 7741.
constexpr std::uint32_t kLoaderSize = 29;
constexpr std::uint32_t kTopOrigin = 07741;

TEST(LoaderTape, LoaderIsAssembledWhereAsked) {
  EXPECT_EQ(loader_size(), kLoaderSize);
  EXPECT_EQ(loader_top_origin(), kTopOrigin);
  for (const std::uint32_t origin : {kTopOrigin, std::uint32_t{01000}}) {
    const Assembly loader = assemble_loader(origin);
    ASSERT_TRUE(loader.ok()) << (loader.messages.empty() ? "" : loader.messages[0].formatted());
    ASSERT_TRUE(loader.start.has_value());
    // It starts at its first word, which reads the first word of a block.
    EXPECT_EQ(*loader.start, origin);
    EXPECT_EQ(loader.memory.size(), kLoaderSize);
    EXPECT_TRUE(loader.memory.loaded(origin));
    EXPECT_TRUE(loader.memory.loaded(origin + kLoaderSize - 1));
    // rpb, waiting for its word: iot 720002 with the i bit 010000.
    EXPECT_EQ(loader.memory.word(origin), 0730002U);
  }
}

struct OriginCase {
  const char* name;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> loaded;  // runs, first and last
  std::optional<std::uint32_t> origin;
  friend void PrintTo(const OriginCase& c, std::ostream* os) { *os << c.name; }
};

class LoaderOriginTest : public ::testing::TestWithParam<OriginCase> {};

TEST_P(LoaderOriginTest, GoesWhereTheProgramLeavesRoom) {
  const OriginCase& c = GetParam();
  ProgramMemory memory;
  for (const auto& [first, last] : c.loaded) {
    for (std::uint32_t address = first; address <= last; ++address) memory.load(address, 1);
  }
  EXPECT_EQ(loader_origin(memory), c.origin);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, LoaderOriginTest,
    ::testing::Values(OriginCase{"empty", {}, 07741},
                      // Words just outside its place leave it there.
                      OriginCase{"around_the_top", {{0, 07740}, {07776, 07777}}, 07741},
                      // A word inside it: the highest 29 free addresses together, at
                      // their top end: 7743-7777.
                      OriginCase{"top_taken", {{07741, 07741}}, 07743},
                      // From 7700 up taken: the loader ends at 7677, so begins at 7643.
                      OriginCase{"high_part_taken", {{07700, 07777}}, 07643},
                      // Only 29 free: 100-134.
                      OriginCase{"one_gap", {{0, 077}, {0135, 07777}}, 0100},
                      // 28 free nowhere holds it.
                      OriginCase{"no_gap", {{0, 077}, {0134, 07777}}, std::nullopt}));

// The tape read back: the program's words and the loader's, the read-in
// part jumping to the loader, the start, and the frames after the read-in
// part written out.
TEST(LoaderTape, PunchesReadInPartThenBlocks) {
  ProgramMemory memory;
  memory.load(0100, 0700005);  // law 5
  memory.load(0101, 0760400);  // hlt
  const std::string tape = punch_loader_tape(memory, 0100, 3, 2);
  const Program program = read_program(tape);
  ASSERT_TRUE(program.intact());
  EXPECT_EQ(program.start, 0100U);
  ASSERT_EQ(program.parts.size(), 2U);
  EXPECT_EQ(program.parts[0].kind, PartKind::kReadIn);
  EXPECT_EQ(program.parts[0].first_frame, 3U);
  EXPECT_EQ(program.parts[0].words, kLoaderSize);
  EXPECT_EQ(program.parts[0].first_address, kTopOrigin);
  EXPECT_EQ(program.parts[0].jump, kTopOrigin);
  // The block: dio 100, dio 102, the words, the checksum 320100 + 320102 +
  // 700005 + 760400 = 2520607, folded: 520607 + 2 = 520611; jmp 100; two
  // blank frames.
  const std::string block =
      from_hex("9A 81 80  9A 81 82  B8 80 85  BE 84 80  AA 86 89  B0 81 80  00 00");
  ASSERT_GE(tape.size(), block.size());
  EXPECT_EQ(to_hex(tape.substr(tape.size() - block.size())), to_hex(block));
  // Three frames of leader, then 29 pairs and the jmp, then the block.
  EXPECT_EQ(tape.size(), 3 + (2 * kLoaderSize + 1) * 3 + block.size());
  EXPECT_EQ(to_hex(tape.substr(0, 6)), "00 00 00 9A BF A1");  // dio 7741
}

// 7777, which no block can load, is loaded by the read-in part.
TEST(LoaderTape, LoadsTheLastAddressByReadIn) {
  ProgramMemory memory;
  memory.load(07777, 0123456);
  memory.load(0, 0600000);
  const Program program = read_program(punch_loader_tape(memory, 0));
  ASSERT_TRUE(program.intact());
  EXPECT_EQ(program.parts[0].words, kLoaderSize + 1);
  EXPECT_EQ(program.parts[0].last_address, 07777U);
  EXPECT_EQ(program.memory.word(07777), 0123456U);
  EXPECT_EQ(program.memory.word(0), 0600000U);
  EXPECT_EQ(program.parts.size(), 2U);
}

TEST(LoaderTape, RefusesProgramWithoutRoomAndNamesTheCollision) {
  // A word every 20 addresses leaves 17 free together at most.
  ProgramMemory memory;
  for (std::uint32_t address = 0; address < kFieldWords; address += 020) memory.load(address, 7);
  memory.load(07775, 7);
  try {
    punch_loader_tape(memory, 0);
    ADD_FAILURE() << "punched";
  } catch (const LoaderCollision& collision) {
    EXPECT_STREQ(collision.what(),
                 "the program leaves no 29 free addresses together for the loader: it loads "
                 "7760, 7775 of the loader's place 7741-7775 (the --rim form needs no loader)");
  }
}

struct ListingCase {
  const char* name;
  std::string text;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> words;  // address, word
  std::vector<std::string> errors;                             // formatted
  friend void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }
};

class MemoryListingTest : public ::testing::TestWithParam<ListingCase> {};

TEST_P(MemoryListingTest, ReadsWordsAndEveryError) {
  const ListingCase& c = GetParam();
  const Assembly read = read_memory_listing(c.text, "dump");
  std::vector<std::string> errors;
  for (const AssemblyMessage& message : read.messages) errors.push_back(message.formatted());
  EXPECT_EQ(errors, c.errors);
  EXPECT_EQ(read.ok(), c.errors.empty());
  EXPECT_FALSE(read.start.has_value());
  EXPECT_EQ(read.memory.size(), c.words.size());
  for (const auto& [address, word] : c.words) {
    EXPECT_TRUE(read.memory.loaded(address)) << address;
    EXPECT_EQ(read.memory.word(address), word) << address;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Listings, MemoryListingTest,
    ::testing::Values(
        // As tapewise-report --memory prints it.
        ListingCase{
            "report_form", "4:\t600061\n7777:\t777777\n", {{4, 0600061}, {07777, 0777777}}, {}},
        ListingCase{"blanks_crlf_and_short_words",
                    "\r\n  100:  5 \r\n\n101:\t0\n",
                    {{0100, 5}, {0101, 0}},
                    {}},
        ListingCase{"every_error",
                    "10000:\t1\n"
                    "12 5\n"
                    "13:\t1000000\n"
                    "14:\tlac 100\n"
                    "15:\t1 2\n"
                    "16:\t8\n"
                    "x\n"
                    "17:\t1\n"
                    "17:\t2\n",
                    {{017, 1}},
                    {"dump:1:1: error: address outside 0-7777: memory listings are of field 0",
                     "dump:2:3: error: expected ':' after the address, found ' '",
                     "dump:3:5: error: word over 18 bits: 777777 is the largest",
                     "dump:4:5: error: expected an octal word, found 'l'",
                     "dump:5:7: error: expected the line's end after the word, found '2'",
                     "dump:6:5: error: expected an octal word, found '8'",
                     "dump:7:1: error: expected an octal address, found 'x'",
                     "dump:9:1: error: address 17 given twice"}}));

// Several files are one memory, each message naming its own file.
TEST(MemoryListing, ReadsFilesIntoOneMemory) {
  const Assembly read = read_memory_listing(
      {AssemblySource{"a", "1:\t11\n"}, AssemblySource{"b", "2:\t22\n1:\t33\n"}});
  EXPECT_EQ(read.memory.word(1), 011U);
  EXPECT_EQ(read.memory.word(2), 022U);
  ASSERT_EQ(read.messages.size(), 1U);
  EXPECT_EQ(read.messages[0].formatted(), "b:2:1: error: address 1 given twice");
  ASSERT_EQ(read.listing.size(), 2U);
  EXPECT_EQ(read.listing[1].file, "b");
  EXPECT_EQ(read.listing[1].location, 2U);
  EXPECT_EQ(read.listing[1].text, "2:\t22");
}

}  // namespace
}  // namespace tapewise
