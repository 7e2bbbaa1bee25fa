// Reading what a program tape loads: tapes written out word by word with
// what each must give, faults and where they are, the same reading however
// the tape is cut, punched tapes read back, and damage always found.
#include "tapewise/program_tape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace tapewise {
namespace {

using test_support::from_hex;
using test_support::word_frames;
using test_support::words_tape;

// Five blank frames put ahead of a tape, so that its first word starts at frame 5 and the expected
// frame numbers show that leader is counted in them. It must stay above kReadIn and kPartCases:
// they are built from it when the program starts, and objects of one file are built in the order
// they are written.
const std::string kLeader(5, '\0');

TEST(ProgramTape, WordsAreThreeFramesWithBit7AndBit6DoesNotMatter) {
  // dio 100, 123456, jmp 100; the jmp's frames carry bit 6 as well, and a
  // blank frame sits inside the stored word.
  const std::string tape = from_hex("00 9A 81 80  8A 00 9C AE  F0 C1 C0");
  // The blank frame between 8A and 9C must not end the word: the low six bits of 8A, 9C and AE are
  // 12, 34 and 56, which make 123456. F0 C1 C0 must give 600100 just as B0 81 80 would.
  const Program program = read_program(tape);
  EXPECT_TRUE(program.intact());
  EXPECT_EQ(program.memory.word(0100), 0123456U);
  EXPECT_EQ(program.start, 0100U);
  EXPECT_EQ(program.counts.words, 3U);
  // The blank frame at the start and the one inside the stored word. With 3 words of 3 frames they
  // account for the tape's 11 frames.
  EXPECT_EQ(program.counts.skipped_frames, 2U);
}

// One tape and all that read_program() must give for it. Parts and faults are held as text, so a
// failed comparison prints lines that can be read against the tape.
struct PartCase {
  const char* name;
  std::string tape;
  // The memory field the tape is read into. Its number goes above the 12 bits of address that a
  // word holds: in field 7, dio 7777 stores at 77777 and jmp 7777 starts there.
  unsigned field;
  // Each part as "kind number first_frame-end_frame first-last words
  // punched/computed complete".
  std::vector<std::string> parts;
  // The faults in the order they are reported, in the words describe() gives, so a change to that
  // wording breaks these cases too.
  std::vector<std::string> faults;
  // Empty where the tape holds no jmp that ends its read-in part. A block tape cut before its last
  // jmp keeps the start that the read-in part's jmp gave.
  std::optional<std::uint32_t> start;
  // GoogleTest finds this by the argument's type and calls it to print the parameter, so a failing
  // case is shown by its name and not as the bytes of the struct.
  friend void PrintTo(const PartCase& c, std::ostream* os) { *os << c.name; }
};

// Writes a part in the form PartCase::parts uses. Frame numbers and counts are decimal, addresses
// and checksums octal; end_frame is the frame after the part's last, so kReadIn, whose 9 frames
// follow 5 of leader, shows as 5-14.
std::string show(const ProgramPart& part) {
  // Room for the longest line: with 64-bit numbers of 20 decimal digits and 32-bit ones of 11
  // octal digits it comes to about 140 characters, and snprintf would cut a longer one short, not
  // write past the end.
  char text[160];
  (void)std::snprintf(text, sizeof text, "%s %zu %llu-%llu %o-%o %u %06o/%06o %s",
                      part.kind == PartKind::kReadIn ? "read-in" : "block", part.number,
                      static_cast<unsigned long long>(part.first_frame),
                      static_cast<unsigned long long>(part.end_frame), part.first_address,
                      part.last_address, part.words, part.checksum_punched, part.checksum_computed,
                      part.complete ? "complete" : "incomplete");
  return text;
}

// The block "dio 200, dio 203, 1, 2, 3" and its checksum:
// 320200 + 320203 + 1 + 2 + 3 = 640411, no carry out of bit 17.
const std::string kReadIn = kLeader + words_tape({0320100, 0123456, 0600100});  // frames 5-14
// The second dio holds the address after the last word, so 203 - 200 gives the 3 words that follow
// before the checksum. Behind kReadIn the block takes frames 14-32, its checksum word starting at
// frame 29.
const std::string kBlock = words_tape({0320200, 0320203, 1, 2, 3, 0640411});    // 18 frames

// Most cases put their tape after kReadIn, which is 14 frames long, so the first word after it is
// at frame 14 and each later word 3 frames on. The start tells how far the reading got: the last
// jmp's address where that jmp was reached, 0100 from kReadIn's own jmp where the blocks break off
// before theirs, and none where even the read-in part has no jmp. A change to kLeader, kReadIn or
// kBlock shifts the frame numbers in the expected text.
const PartCase kPartCases[] = {
    {"read-in tape",
     kLeader + words_tape({0320100, 0123456, 0320077, 0654321, 0600077}),
     0,
     {"read-in 0 5-20 77-100 2 000000/000000 complete"},
     {},
     077},
    {"dac for dio in the read-in part",
     words_tape({0240005, 7, 0600005}),
     0,
     {"read-in 0 0-9 5-5 1 000000/000000 complete"},
     {},
     05},
    {"into field 7",
     words_tape({0327777, 5, 0607777}),
     7,
     {"read-in 0 0-9 77777-77777 1 000000/000000 complete"},
     {},
     077777},
    {"block tape",
     kReadIn + kBlock + words_tape({0600200}) + kLeader,
     0,
     {"read-in 0 5-14 100-100 1 000000/000000 complete",
      "block 1 14-32 200-202 3 640411/640411 complete"},
     {},
     0200},
    {"end-around carry: 327776 + 327777 + 777777 = 1657774, 657774 + 1",
     kReadIn + words_tape({0327776, 0327777, 0777777, 0657775, 0600200}),
     0,
     {"read-in 0 5-14 100-100 1 000000/000000 complete",
      "block 1 14-26 7776-7776 1 657775/657775 complete"},
     {},
     0200},
    // Folded once, 1777777 would give 1000000, which is no word.
    {"an end-around carry that carries again: 640402 + 777777 + 137376 = 1777777, 1000000, 1",
     kReadIn + words_tape({0320200, 0320202, 0777777, 0137376, 1, 0600200}),
     0,
     {"read-in 0 5-14 100-100 1 000000/000000 complete",
      "block 1 14-29 200-201 2 000001/000001 complete"},
     {},
     0200},
    // 320200 + 320201 + 137376 = 777777, minus zero, which stays as it is:
    // the simulator's loader takes 777777 and refuses 000000.
    {"a sum of minus zero",
     kReadIn + words_tape({0320200, 0320201, 0137376, 0, 0600200}),
     0,
     {"read-in 0 5-14 100-100 1 000000/000000 complete",
      "block 1 14-26 200-200 1 000000/777777 complete"},
     {"frame 23: block 1: checksum 000000 punched, 777777 computed"},
     0200},
    {"bad checksum",
     kReadIn + words_tape({0320200, 0320203, 1, 2, 3, 0640410, 0600200}),
     0,
     {"read-in 0 5-14 100-100 1 000000/000000 complete",
      "block 1 14-32 200-202 3 640410/640411 complete"},
     {"frame 29: block 1: checksum 640410 punched, 640411 computed"},
     0200},
    {"a word where a dio must stand",
     kLeader + words_tape({0320100, 7, 0100100, 0600100}),
     0,
     {"read-in 0 5-17 100-100 1 000000/000000 complete"},
     {"frame 11: read-in part: 100100 where a dio or jmp must stand"},
     0100},
    {"a jmp among words passed over is no end",
     kReadIn + words_tape({0360200, 0320203, 0600300, 3, 0640411}) + kBlock + words_tape({0600200}),
     0,
     {"read-in 0 5-14 100-100 1 000000/000000 complete",
      "block 1 29-47 200-202 3 640411/640411 complete"},
     {"frame 14: before block 1: 360200 where a dio or jmp must stand (5 words passed over)"},
     0200},
    // The dio 203 that dio 200 follows is one more word passed over.
    {"B not above A after words passed over",
     kReadIn + words_tape({5, 0320203}) + kBlock + words_tape({0600200}),
     0,
     {"read-in 0 5-14 100-100 1 000000/000000 complete",
      "block 1 20-38 200-202 3 640411/640411 complete"},
     {"frame 14: before block 1: 000005 where a dio or jmp must stand (2 words passed over)"},
     0200},
    {"B not above A",
     kReadIn + words_tape({0320203, 0320200, 0600200}),
     0,
     {"read-in 0 5-14 100-100 1 000000/000000 complete"},
     {"frame 17: block 1: dio 200 after dio 203, not above it: a block of no words"},
     0200},
    {"words between blocks",
     kReadIn + kBlock + words_tape({5, 6}) + kBlock + words_tape({0600200}),
     0,
     {"read-in 0 5-14 100-100 1 000000/000000 complete",
      "block 1 14-32 200-202 3 640411/640411 complete",
      "block 2 38-56 200-202 3 640411/640411 complete"},
     {"frame 32: before block 2: 000005 where a dio or jmp must stand (2 words passed over)",
      "frame 44: block 2: 3 words loaded where earlier words were, the first at 200"},
     0200},
    {"cut inside a block",
     kReadIn + kBlock.substr(0, 13),
     0,
     {"read-in 0 5-14 100-100 1 000000/000000 complete",
      "block 1 14-27 200-201 2 000000/000000 incomplete"},
     {"frame 27: the tape ends inside block 1, after 2 of its 3 words, inside a word (1 of its 3 "
      "frames)"},
     0100},
    {"cut before the checksum",
     kReadIn + kBlock.substr(0, 15),
     0,
     {"read-in 0 5-14 100-100 1 000000/000000 complete",
      "block 1 14-29 200-202 3 000000/000000 incomplete"},
     {"frame 29: the tape ends inside block 1, after 3 of its 3 words, before its checksum"},
     0100},
    {"no jmp after the blocks",
     kReadIn + kBlock,
     0,
     {"read-in 0 5-14 100-100 1 000000/000000 complete",
      "block 1 14-32 200-202 3 640411/640411 complete"},
     {"frame 32: the tape ends where block 2 or the jmp that starts the program must stand"},
     0100},
    {"cut inside a pair",
     words_tape({0320100}),
     0,
     {"read-in 0 0-3 0-0 0 000000/000000 incomplete"},
     {"frame 3: the tape ends inside the read-in part, after 0 words loaded, before its jmp"},
     std::nullopt},
    // The frame after the jmp begins a word: the jmp is not the last.
    {"a jmp among words passed over, then a frame",
     kReadIn + kBlock + words_tape({5, 0600300}) + from_hex("81"),
     0,
     {"read-in 0 5-14 100-100 1 000000/000000 complete",
      "block 1 14-32 200-202 3 640411/640411 complete"},
     {"frame 32: before block 2: 000005 where a dio or jmp must stand (2 words passed over)",
      "frame 39: the tape ends where block 2 or the jmp that starts the program must stand, "
      "inside a word (1 of its 3 frames)"},
     0100},
    {"words after a read-in tape's jmp",
     kReadIn + kLeader + words_tape({5}) + kBlock.substr(0, 1),
     0,
     {"read-in 0 5-14 100-100 1 000000/000000 complete"},
     {"frame 19: 4 binary frames after the jmp that starts the program"},
     0100},
    {"a lone dio after a read-in tape's jmp",
     kReadIn + words_tape({0320200}),
     0,
     {"read-in 0 5-14 100-100 1 000000/000000 complete"},
     {"frame 14: 3 binary frames after the jmp that starts the program"},
     0100},
    {"words after the blocks' jmp",
     kReadIn + words_tape({0600200, 5}),
     0,
     {"read-in 0 5-14 100-100 1 000000/000000 complete"},
     {"frame 17: 3 binary frames after the jmp that starts the program"},
     0200},
    {"loaded twice in the read-in part",
     words_tape({0320100, 1, 0320100, 2, 0600100}),
     0,
     {"read-in 0 0-15 100-100 2 000000/000000 complete"},
     {"frame 9: read-in part: 1 word loaded where earlier words were, the first at 100"},
     0100},
    // dio 200, dio 203, 123456, 654321, 111111: 123456 + 654321 is 777777,
    // which adds nothing, so the checksum is 320200 + 320203 + 111111 =
    // 751514. Frames 14 9A 82 80, 17 9A 82 83, 20 8A 9C AE, 23 B5 A3 91,
    // 26 89 89 89, 29 BD 8D 8C, then the jmp B0 82 80.
    {"a frame lost in a block's word",
     kReadIn + from_hex("9A 82 80  9A 82 83  8A 9C AE  B5 91  89 89 89  BD 8D 8C  B0 82 80"),
     0,
     {"read-in 0 5-14 100-100 1 000000/000000 complete",
      "block 1 14-31 200-202 3 751514/751514 complete"},
     {"frame 24: block 1: a frame seems to be missing here: the words after it are in step "
      "again if one is added"},
     0200},
    {"a frame doubled in a block's word",
     kReadIn + from_hex("9A 82 80  9A 82 83  8A 9C AE  B5 A3 A3 91  89 89 89  BD 8D 8C  B0 82 80"),
     0,
     {"read-in 0 5-14 100-100 1 000000/000000 complete",
      "block 1 14-33 200-202 3 751514/751514 complete"},
     {"frame 24: block 1: a frame seems to be doubled here: the words after it are in step "
      "again if it is taken out"},
     0200},
    {"a frame lost in a block's checksum, the jmp after it",
     kReadIn + from_hex("9A 82 80  9A 82 83  8A 9C AE  B5 A3 91  89 89 89  BD 8C  B0 82 80"),
     0,
     {"read-in 0 5-14 100-100 1 000000/000000 complete",
      "block 1 14-31 200-202 3 751514/751514 complete"},
     {"frame 30: block 1: a frame seems to be missing here: the words after it are in step "
      "again if one is added"},
     0200},
    {"a frame doubled in a block's checksum, blank frames about it",
     kReadIn + from_hex("9A 82 80  9A 82 83  8A 9C AE  B5 A3 91  89 89 89  BD 00 8D 8D 8C 00"
                        "B0 82 80"),
     0,
     {"read-in 0 5-14 100-100 1 000000/000000 complete",
      "block 1 14-34 200-202 3 751514/751514 complete"},
     {"frame 31: block 1: a frame seems to be doubled here: the words after it are in step "
      "again if it is taken out"},
     0200},
    // The next block's dio words a frame on: dio 300 (9A 83 80), dio 301.
    {"a frame lost in the first word of a block another block follows",
     kReadIn + from_hex("9A 82 80  9A 82 83  8A AE  B5 A3 91  89 89 89  BD 8D 8C") +
         words_tape({0320300, 0320301, 7, 0640610, 0600200}),
     0,
     {"read-in 0 5-14 100-100 1 000000/000000 complete",
      "block 1 14-31 200-202 3 751514/751514 complete",
      "block 2 31-43 300-300 1 640610/640610 complete"},
     {"frame 21: block 1: a frame seems to be missing here: the words after it are in step "
      "again if one is added"},
     0200},
    {"nothing at all",
     "",
     0,
     {"read-in 0 0-0 0-0 0 000000/000000 incomplete"},
     {"frame 0: the tape ends inside the read-in part, after 0 words loaded, before its jmp"},
     std::nullopt},
};

// Holds nothing of its own: it only ties PartCase to the test below, which runs once for each
// entry of kPartCases.
class ProgramParts : public testing::TestWithParam<PartCase> {};

// Besides the parts, faults and start, this checks on every case that the reader's counts agree
// with each other, so a new case tests the counting with no numbers written for it.
TEST_P(ProgramParts, GivesItsPartsFaultsAndStart) {
  const PartCase& c = GetParam();
  const Program program = read_program(c.tape, c.field);
  std::vector<std::string> parts;
  for (const ProgramPart& part : program.parts) parts.push_back(show(part));
  std::vector<std::string> faults;
  for (const ProgramFault& fault : program.faults) faults.push_back(describe(fault));
  EXPECT_EQ(parts, c.parts);
  EXPECT_EQ(faults, c.faults);
  EXPECT_EQ(program.start, c.start);
  // The count is kept apart from the list of faults, and the two must not drift apart.
  EXPECT_EQ(program.counts.faults, c.faults.size());
  // Each frame read must be counted in one place: in a whole word, in a word the tape's end cut,
  // as skipped or as stray. A frame taken to be missing is added on the left, since its word
  // counts as three frames though only two were read. In the case of a frame lost in a block's
  // word, 34 frames and 1 missing are 35: 10 words of 3 and the 5 of leader.
  EXPECT_EQ(program.counts.input_frames + program.counts.missing_frames,
            3 * program.counts.words + program.counts.partial_word_frames +
                program.counts.skipped_frames + program.counts.stray_frames);
}

// Without this the suite would have no cases to run. No naming function is passed, so the tests
// are numbered by their place in kPartCases and a new entry in the middle renumbers those after
// it.
INSTANTIATE_TEST_SUITE_P(Tapes, ProgramParts, testing::ValuesIn(kPartCases));

// Everything a listener hears, as text, to compare readings.
class Transcript final : public ProgramListener {
 public:
  // The flag is what wants_words() answers, so one class can stand for a listener that asks for
  // every word and for one that does not, and their texts can be compared.
  explicit Transcript(bool words) : words_(words) {}
  void part(const ProgramPart& part) override { text += show(part) + "\n"; }
  void fault(const ProgramFault& fault) override { text += describe(fault) + "\n"; }
  bool wants_words() const override { return words_; }
  // Counts only, and adds nothing to the text: the text must come out equal whether words are told
  // or not. What is told of each word is checked through Roles.
  void word(std::uint64_t /*frame*/, WordRole /*role*/, std::uint32_t /*word*/,
            std::uint32_t /*address*/) override {
    ++words_told;
  }
  std::string text;
  std::uint64_t words_told = 0;

 private:
  // Set once, before a reader is given the listener, so the answer of wants_words() is the same
  // through the whole reading.
  bool words_;
};

// A random program in blocks of random lengths, with blank frames strewn
// about, some words damaged, and cut anywhere.
std::string random_tape(std::mt19937& random) {
  // The tape starts well formed, and the damage comes after all of it is built. A flip can
  // therefore fall in the leader or the read-in part as well as in a block.
  std::string tape = kReadIn;
  // From 0 to 5 blocks; with none, the jmp that starts the program comes straight after the
  // read-in part.
  const int blocks = static_cast<int>(random() % 6);
  for (int b = 0; b < blocks; ++b) {
    // At most 6777, and the length at most 300, so the end address is at most 7277. Both fit in
    // the 12 bits of address and can be put into a dio with a plain or.
    const std::uint32_t first = random() % 07000;
    const std::uint32_t length = 1 + random() % 0300;
    // The checksum covers the two dio words as well as the data. The sum is kept in 64 bits, so
    // the carries out of bit 17 gather above the word and are folded back in after the last word.
    std::uint64_t sum = (0320000 | first) + (0320000 | (first + length));
    tape += words_tape({0320000 | first, 0320000 | (first + length)});
    for (std::uint32_t w = 0; w < length; ++w) {
      const std::uint32_t word = random() & 0777777;
      sum += word;
      tape += word_frames(word);
      // After about one word in 50, add 0 to 2 blank frames. They stand between words and belong
      // to none, so they change neither the sum nor what is loaded.
      if (random() % 50 == 0) tape += std::string(random() % 3, '\0');
    }
    while (sum > 0777777) sum = (sum & 0777777) + (sum >> 18);
    // The sum now fits in 18 bits. The folding above is a loop because one pass can carry again:
    // 1777777 gives 777777 + 1 = 1000000, and that gives 0 + 1 = 1.
    tape += word_frames(static_cast<std::uint32_t>(sum));
  }
  tape += words_tape({0600200});
  // None, one or two frames with one bit turned over. Bit 7 is among the eight, so a flip can take
  // a frame out of its word, or make a blank frame of leader a binary one, as well as change a
  // word's value.
  for (int flips = static_cast<int>(random() % 3); flips > 0; --flips) {
    char& frame = tape[random() % tape.size()];
    frame = static_cast<char>(frame ^ (1U << (random() % 8)));
  }
  // Takes off 0 to 3 frames, so the last jmp is left whole, cut inside, or gone. The tape has at
  // least the 14 frames of kReadIn and the 3 of the jmp, so the size cannot go below zero.
  tape.resize(tape.size() - random() % 4);
  return tape;
}

// Each tape is read in one write by a listener that wants no words, and that reading is what the
// others are held to. It is then read twice in random pieces, once without and once with words
// told. Parts, faults, counts, start and memory must all agree, so nothing may depend on where a
// write ends.
TEST(ProgramTape, ReadsTheSameHoweverCutAndWhetherWordsAreTold) {
  // The seed is fixed, so a round named in a failure can be run again with the same tape and the
  // same cuts.
  std::mt19937 random(28);
  for (int round = 0; round < 300; ++round) {
    const std::string tape = random_tape(random);
    Transcript whole(false);
    ProgramReader one(whole);
    one.write(tape);
    one.close();
    for (const bool told : {false, true}) {
      Transcript pieces(told);
      ProgramReader reader(pieces);
      for (std::size_t at = 0; at < tape.size();) {
        // Pieces of 1 to 40 frames, cut to what is left of the tape. Pieces this short end inside
        // words and inside blocks, so the reader has to carry a half-read word or block over to
        // the next write.
        const std::size_t size = std::min<std::size_t>(tape.size() - at, 1 + random() % 40);
        reader.write(std::string_view(tape).substr(at, size));
        at += size;
      }
      reader.close();
      ASSERT_EQ(pieces.text, whole.text) << "round " << round << (told ? ", words told" : "");
      // Every whole word is told of once.
      if (told) {
        // Held to the count of the reading in which no words were told, so a word told twice or
        // left out shows even if the reader that tells them miscounted in the same way.
        ASSERT_EQ(pieces.words_told, one.counts().words);
      }
      ASSERT_EQ(reader.counts().words, one.counts().words);
      ASSERT_EQ(reader.start(), one.start());
      // The word is compared at every address, loaded or not, so a value left behind at an address
      // that is not marked as loaded is found too.
      for (std::uint32_t address = 0; address < kFieldWords; ++address) {
        ASSERT_EQ(reader.memory().loaded(address), one.memory().loaded(address));
        ASSERT_EQ(reader.memory().word(address), one.memory().word(address));
      }
    }
  }
}

// Wherever the tape ends, every whole word has been told of once.
TEST(ProgramTape, EveryWordIsToldOfWhereverTheTapeEnds) {
  // 47 frames with the awkward shapes in a row: a pair of dios that makes no block, a good block,
  // a word passed over, a jmp that may or may not be the end, and a word after it. A cut after
  // each frame leaves the reader in a different state.
  const std::string tape =
      kReadIn + words_tape({0320203, 0320200}) + kBlock + words_tape({5, 0600200, 6});
  // From no frames at all up to and including the whole tape, hence <=.
  for (std::size_t end = 0; end <= tape.size(); ++end) {
    Transcript heard(true);
    ProgramReader reader(heard);
    reader.write(std::string_view(tape).substr(0, end));
    // The count may be taken only after close(). Whether a jmp among words passed over starts the
    // program depends on whether anything follows it, and only close() tells the reader that
    // nothing does.
    reader.close();
    EXPECT_EQ(heard.words_told, reader.counts().words) << "the first " << end << " frames";
  }
}

// What each word is, told in the order of the tape.
class Roles final : public ProgramListener {
 public:
  bool wants_words() const override { return true; }
  // Keeps each word as "frame:role:address", the role as its number in WordRole and the address in
  // octal, in the order the calls come, so the test checks that order too.
  void word(std::uint64_t frame, WordRole role, std::uint32_t /*word*/,
            std::uint32_t address) override {
    char text[40];
    (void)std::snprintf(text, sizeof text, "%llu:%d:%o", static_cast<unsigned long long>(frame),
                        static_cast<int>(role), address);
    told.emplace_back(text);
  }
  std::vector<std::string> told;
};

// A word's role can hang on what comes after it. In the second case the dio at frame 14 is passed
// over because of the dio that follows, and the jmp at 20 is the start because the tape ends
// there; in the third the jmp at 17 is passed over because the 6 follows. The words must still be
// told in the order of the tape.
TEST(ProgramTape, TellsWhatEachWordIs) {
  using enum WordRole;
  // Writes an expected entry in the same format as Roles::word(); the two must be changed
  // together. A checksum and a word passed over have no address and are expected with 0.
  const auto role = [](std::uint64_t frame, WordRole r, std::uint32_t address) {
    char text[40];
    (void)std::snprintf(text, sizeof text, "%llu:%d:%o", static_cast<unsigned long long>(frame),
                        static_cast<int>(r), address);
    return std::string(text);
  };
  const struct {
    std::string tape;
    std::vector<std::string> roles;
  } cases[] = {
      {kReadIn + kBlock + words_tape({0600200}),
       {role(5, kReadInDio, 0100), role(8, kReadInWord, 0100), role(11, kReadInJmp, 0100),
        role(14, kBlockFirst, 0200), role(17, kBlockEnd, 0203), role(20, kBlockWord, 0200),
        role(23, kBlockWord, 0201), role(26, kBlockWord, 0202), role(29, kChecksum, 0),
        role(32, kStart, 0200)}},
      // dio 203, dio 200 start no block; the jmp that ends the tape starts
      // the program even so.
      {kReadIn + words_tape({0320203, 0320200, 0600200}),
       {role(5, kReadInDio, 0100), role(8, kReadInWord, 0100), role(11, kReadInJmp, 0100),
        role(14, kPassedOver, 0), role(17, kPassedOver, 0), role(20, kStart, 0200)}},
      // A jmp among words passed over, then a word: it was one of them.
      {kReadIn + words_tape({5, 0600200, 6}),
       {role(5, kReadInDio, 0100), role(8, kReadInWord, 0100), role(11, kReadInJmp, 0100),
        role(14, kPassedOver, 0), role(17, kPassedOver, 0), role(20, kPassedOver, 0)}},
  };
  for (const auto& c : cases) {
    Roles roles;
    ProgramReader reader(roles, 0);
    reader.write(c.tape);
    // Needed before the comparison: in the second case it is the end of the tape that makes the
    // last jmp a kStart.
    reader.close();
    EXPECT_EQ(roles.told, c.roles);
  }
}

// Loads as many random words as asked, but an address drawn twice is loaded over, so the memory
// may hold fewer. The caller says whether the field's last address is loaded, since that decides
// whether the memory can be punched in blocks at all.
ProgramMemory random_memory(std::mt19937& random, std::uint32_t words, bool last_address) {
  ProgramMemory memory;
  // The remainder by 07777 gives addresses 0 to 7776, so 7777 never comes up by chance and is
  // loaded only by the line below.
  for (std::uint32_t w = 0; w < words; ++w) memory.load(random() % 07777, random() & 0777777);
  if (last_address) memory.load(07777, 0777777);
  return memory;
}

// Compares what is loaded as well as the values, so a zero that was punched is told from an
// address never loaded. A failed ASSERT leaves only this function; the test that called it goes
// on.
void expect_same_memory(const ProgramMemory& read, const ProgramMemory& punched) {
  for (std::uint32_t address = 0; address < kFieldWords; ++address) {
    ASSERT_EQ(read.loaded(address), punched.loaded(address)) << std::oct << address;
    ASSERT_EQ(read.word(address), punched.word(address)) << std::oct << address;
  }
}

TEST(ProgramTape, PunchedReadInTapeReadsBackWithoutAFault) {
  std::mt19937 random(1);
  // With 0 words the memory still holds 7777, so the smallest tape is one pair and its jmp. A
  // read-in tape can load that last address because each of its words has a dio of its own and no
  // end address is needed.
  for (const std::uint32_t size : {0U, 1U, 40U, 3000U}) {
    const ProgramMemory memory = random_memory(random, size, true);
    const std::string tape = punch_read_in(memory, 07777, 10, 20);
    EXPECT_EQ(tape.substr(0, 10), std::string(10, '\0'));
    // The last 23 frames: the jmp's 3 and the 20 blank ones asked for after it.
    EXPECT_EQ(tape.substr(tape.size() - 23), words_tape({0607777}) + std::string(20, '\0'));
    // Read into field 3 though punched from field 0: the start becomes 30000 + 7777 = 37777, while
    // the memory is still asked by the address within the field and so compares equal.
    const Program program = read_program(tape, 3);
    // The message is built only if the check fails, and then there is a first fault to describe.
    // Calling front() on the empty list of a good reading would be undefined.
    EXPECT_TRUE(program.faults.empty()) << describe(program.faults.front());
    EXPECT_EQ(program.start, 037777U);
    expect_same_memory(program.memory, memory);
  }
}

TEST(ProgramTape, PunchedBlocksReadBackWithRightChecksums) {
  std::mt19937 random(2);
  // One word at 7751 stands in for a loader: punch_blocks() needs a read-in part that ends in its
  // jmp, and here it makes a read-in tape of one pair.
  ProgramMemory loader;
  loader.load(07751, 0730002);
  const std::string read_in = punch_read_in(loader, 07751, 5, 0);
  // Words in a block at most: 1, so that every word gets its own pair of dios and checksum; 100
  // octal; and 4096, which is all that 12 bits can address, so that only gaps in the memory end a
  // block.
  for (const std::size_t block_words : {std::size_t{1}, std::size_t{0100}, std::size_t{4096}}) {
    // Without the last address, which punch_blocks() refuses.
    const ProgramMemory memory = random_memory(random, 500, false);
    const std::string tape = punch_blocks(read_in, memory, 0200, block_words, 7);
    const Program program = read_program(tape);
    ASSERT_TRUE(program.faults.empty()) << describe(program.faults.front());
    EXPECT_EQ(program.start, 0200U);
    // The tape loads the loader's word as well as the blocks, so that word has to be added to what
    // was punched before the two are compared.
    ProgramMemory both = memory;
    both.load(07751, 0730002);
    expect_same_memory(program.memory, both);
    for (const ProgramPart& part : program.parts) {
      if (part.kind == PartKind::kBlock) {
        // At most, not exactly: a block's words go to addresses in a row, so a gap in the random
        // memory ends a block early.
        EXPECT_LE(part.words, block_words);
      }
    }
  }
}

// A jmp holds 12 bits of address: a start in another field is punched as
// its address in the field, and the simulator's "load FILE 10000" adds the
// field's first address, as it does to every dio.
TEST(ProgramTape, PunchedJmpHoldsTheStartsLowTwelveBits) {
  ProgramMemory memory;
  memory.load(0100, 1);
  // dio 100, 000001, jmp 100 (not 610100, jmp i 100)
  EXPECT_EQ(punch_read_in(memory, 010100), from_hex("9A 81 80  80 80 81  B0 81 80"));
  // dio 100, dio 101, 000001, the checksum 320100 + 320101 + 1 = 640202,
  // jmp 100
  const std::string read_in = words_tape({0607700});
  EXPECT_EQ(punch_blocks(read_in, memory, 010100),
            read_in + from_hex("9A 81 80  9A 81 81  80 80 81  B4 82 82  B0 81 80"));
}

// Fields 0 to 15. The last starts at 15 * 10000 octal = 170000, so jmp 100 gives 170100. Field 16
// must be refused by the reader even for an empty tape, and by ProgramMemory itself.
TEST(ProgramTape, ThereAreSixteenFields) {
  EXPECT_EQ(read_program(words_tape({0320100, 1, 0600100}), 15).start, 0170100U);
  EXPECT_THROW(read_program("", 16), std::invalid_argument);
  EXPECT_THROW(ProgramMemory(16), std::invalid_argument);
}

TEST(ProgramTape, PunchingRefusesWhatCannotBeLoaded) {
  ProgramMemory memory;
  const std::string read_in = words_tape({0600100});
  // The case that must pass: a good read-in part and a memory with nothing in it. It shows that
  // the refusals below come from the one thing each of them changes.
  EXPECT_NO_THROW(punch_blocks(read_in, memory, 0));
  // Blocks of no words could never hold the program.
  EXPECT_THROW(punch_blocks(read_in, memory, 0, 0), std::invalid_argument);
  // First a read-in part with no jmp to end it, then one with a word after its jmp; the blocks
  // could follow neither.
  EXPECT_THROW(punch_blocks(words_tape({0320100}), memory, 0), std::invalid_argument);
  EXPECT_THROW(punch_blocks(words_tape({0600100, 5}), memory, 0), std::invalid_argument);
  // A read-in part with a block after it, the block's checksum right and
  // its jmp there: a tape of blocks already.
  EXPECT_THROW(
      punch_blocks(words_tape({0607700, 0320200, 0320201, 5, 0640406, 0600200}), memory, 0),
      std::invalid_argument);
  // A block that loads 7777 would need 10000 as the end address in its second dio, which is more
  // than 12 bits hold. This comes last because the word stays in the memory for any check after
  // it.
  memory.load(07777, 1);
  EXPECT_THROW(punch_blocks(read_in, memory, 0), std::invalid_argument);
}

// Any one of the 18 bits of any word of a block changed is found: a data
// word's or the checksum's by the checksum, a dio's by the checksum or the
// shape.
TEST(ProgramTape, AnyOneBitChangedInABlockIsFound) {
  const std::string tape = kReadIn +
                           words_tape({0320200, 0320204, 0, 0777777, 0123456, 0654321, 0}) +
                           words_tape({0600200});
  // The block's checksum, written out: 320200 + 320204 = 640404, and the
  // rest adds 777777 twice (123456 + 654321 is one), which in one's
  // complement adds nothing.
  std::string good = tape;
  // The checksum is the seventh word of the block: 14 frames of kReadIn, then 6 words of 3 frames.
  good.replace(14 + 18, 3, word_frames(0640404));
  // The tape must be without a fault before anything is changed. Otherwise every changed copy
  // would show a fault whatever the bit did, and the test would prove nothing.
  ASSERT_TRUE(read_program(good).intact());
  // The two dios, the four data words and the checksum, each with its 18 bits: 126 tapes, each one
  // bit away from the good one.
  for (std::size_t word = 0; word < 7; ++word) {
    for (int bit = 0; bit < 18; ++bit) {
      std::string bad = good;
      // Bit 0 is the word's lowest. Bits 0-5 are in its third frame, 6-11 in the second and 12-17
      // in the first: bit 7 of the first word is in frame 14 + 2 - 1 = 15, as that frame's bit 1.
      const std::size_t frame = 14 + 3 * word + 2 - bit / 6;
      // The remainder by 6 keeps the change within the six bits that carry the word. Bits 7 and 6
      // of the frame are left alone: one marks it as binary and the other does not matter.
      bad[frame] = static_cast<char>(bad[frame] ^ (1 << (bit % 6)));
      const Program program = read_program(bad);
      // Asks only that something is reported. A changed dio can spoil the sum, the length or the
      // shape of the block, so the fault is not the same for each bit.
      EXPECT_FALSE(program.faults.empty()) << "word " << word << ", bit " << bit;
    }
  }
}

TEST(ProgramTape, MendingPutsRightChecksumsOnAPatchedTape) {
  // The block's second word patched from 2 to 7 by hand, a blank frame in
  // its checksum word: the mended checksum is 640411 + 5 = 640416.
  const std::string patched = kReadIn + words_tape({0320200, 0320203, 1, 7, 3}) +
                              from_hex("B4 00 84 89") + words_tape({0600200});
  // The wrong checksum must be the only fault, so that mending it is all the tape needs.
  ASSERT_EQ(read_program(patched).faults.size(), 1U);
  // Only the last frame of the checksum word changes, 89 to 8E, that is 11 to 16 in octal. The
  // blank frame inside the word stays where it was and the tape keeps its length.
  const std::string mended = mend_checksums(patched);
  EXPECT_EQ(mended, kReadIn + words_tape({0320200, 0320203, 1, 7, 3}) + from_hex("B4 00 84 8E") +
                        words_tape({0600200}));
  EXPECT_TRUE(read_program(mended).intact());
  // A tape whose checksums are right must come back unchanged, frame for frame.
  EXPECT_EQ(mend_checksums(mended), mended);
}

TEST(ProgramTape, KindOfTape) {
  ProgramMemory memory;
  // 32 words in a row, each holding its own address, so the tape has 32 read-in pairs: long enough
  // to be known by its start alone and to stay a program when one pair is spoilt.
  for (std::uint32_t address = 0100; address < 0140; ++address) memory.load(address, address);
  const std::string program = punch_read_in(memory, 0100, 10, 10);
  const std::string text = encode("hello, world\n");
  std::string noise(4000, '\0');
  std::mt19937 random(3);
  for (char& frame : noise) frame = static_cast<char>(random());
  std::string damaged = program;
  // Past 10 frames of leader and 5 pairs of 6 frames. The frame 9A becomes 8A, so the word starts
  // 12 and not 32; bit 7 is still there, and the words after it stay in step.
  damaged[10 + 6 * 5] ^= 0x10;  // the sixth pair's dio is a dio no more
  const struct {
    std::string tape;
    // False where the tape given is only the start of a longer one. Nine pairs without a jmp are
    // then still a program. One pair and its jmp make a program, but one pair alone, on a whole
    // tape, does not.
    bool whole;
    TapeKind kind;
  } cases[] = {
      {"", true, TapeKind::kEmpty},
      {std::string(100, '\0'), true, TapeKind::kBlank},
      {program, true, TapeKind::kProgram},
      {program.substr(0, 10 + 6 * 9), false, TapeKind::kProgram},
      {damaged, true, TapeKind::kProgram},
      {text, true, TapeKind::kText},
      {noise, true, TapeKind::kOther},
      {words_tape({0320100, 1, 0600100}), true, TapeKind::kProgram},
      {words_tape({0320100, 1}), true, TapeKind::kOther},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tape_kind(c.tape, c.whole), c.kind) << describe(c.kind);
  }
  EXPECT_EQ(describe(TapeKind::kText), "a FIO-DEC text tape");
}

// The judgement of kinds a person tells apart: a damaged tape is still a
// program or a text tape, ASCII text is no tape at all, and blank leader,
// however long, is passed over.
// 64 KiB of random bytes hold, somewhere among their 32768 or so frames
// with bit 7, a few dio words a pair apart and a jmp after them, in one in
// eight such files: a program's marks only where the pairs' addresses run
// in order. Random bytes are called a program by no more than a guess.
TEST(ProgramTape, LongRandomBytesAreNotJudgedAProgram) {
  std::mt19937 random(1962);
  // If one file in eight holds a program's marks by chance, 40 files hold about five such, enough
  // to try the rule that the addresses must run in order.
  for (int file = 0; file < 40; ++file) {
    std::string noise(65536, '\0');
    for (char& frame : noise) frame = static_cast<char>(random());
    const TapeJudgement judgement = judge_tape(noise);
    EXPECT_NE(judgement.kind, TapeKind::kProgram) << file << ": " << describe(judgement);
    // A damaged program is allowed as an answer, but only as a guess: chance marks must not be
    // given as likely or sure.
    if (judgement.kind == TapeKind::kDamagedProgram) {
      EXPECT_EQ(judgement.certainty, Certainty::kGuess) << file << ": " << describe(judgement);
    }
  }
}

TEST(ProgramTape, JudgesTheKindAsAPersonWould) {
  ProgramMemory memory;
  for (std::uint32_t address = 0100; address < 0140; ++address) memory.load(address, address);
  const std::string program = punch_read_in(memory, 0100, 10, 10);
  std::string damaged = program;
  damaged[10 + 6 * 5] ^= 0x10;  // the sixth pair's dio is a dio no more: 5 pairs, then 26
  std::string noise(4000, '\0');
  std::mt19937 random(3);
  for (char& frame : noise) frame = static_cast<char>(random());
  // "Hi!\n" punched, and with a frame of bad parity (03) in it.
  const std::string hi = from_hex("BC 38 BA B9 BC 89 BF 0B");
  // The frame 03 has two holes, while each frame of "Hi!" has an odd number. It is the one of the
  // 9 that does not read as a character, and it must lower the judgement to a damaged text, not
  // turn it away from text.
  const std::string worn_hi = from_hex("BC 38 03 BA B9 BC 89 BF 0B");
  // A loader read in by one pair and its jmp, and the block dio 100,
  // dio 103, 1, 2, 3 and its checksum 640211.
  const std::string blocks = from_hex(
      "9A BF 80  BF BF BF  B0 BF 80  00 00  9A 81 80  9A 81 83  80 80 81  80 80 82  80 80 83"
      "  B4 82 89  B0 81 80");
  // The three endings a judgement can offer: the other reading where a program or a text was
  // found, and both where neither was. The expected descriptions below are built from them too.
  const std::string to_program = "--text reads it as text";
  const std::string to_text = "--program reads it as a program";
  const std::string to_either = "--program reads it as a program, --text as text";
  // Each case gives the whole judgement. Where only a start was given, the evidence speaks of the
  // first frames or bytes, and a blank or ASCII start is likely where the whole tape would be
  // sure. The leader is counted up to the first hole, and the tape with 70000 blank frames before
  // its own 10 shows that no length of it hides the program.
  const struct {
    const char* name;
    std::string tape;
    bool whole;
    TapeKind kind;
    Certainty certainty;
    std::string evidence;
    std::string otherwise;
    std::uint64_t leader;
  } cases[] = {
      {"empty", "", true, TapeKind::kEmpty, Certainty::kSure, "", "", 0},
      {"blank", std::string(100, '\0'), true, TapeKind::kBlank, Certainty::kSure,
       "its frames, none with a hole", "", 100},
      {"blank start", std::string(100, '\0'), false, TapeKind::kBlank, Certainty::kLikely,
       "its first 100 frames, none with a hole", "", 100},
      {"program", program, true, TapeKind::kProgram, Certainty::kSure,
       "32 read-in pairs in a row and a jmp after them", to_program, 10},
      {"program after long leader", std::string(70000, '\0') + program, true, TapeKind::kProgram,
       Certainty::kSure, "32 read-in pairs in a row and a jmp after them", to_program, 70010},
      {"program start", program.substr(0, 10 + 6 * 9), false, TapeKind::kProgram, Certainty::kSure,
       "9 read-in pairs in a row in the 54 frames from its first hole", to_program, 10},
      {"damaged program", damaged, true, TapeKind::kDamagedProgram, Certainty::kLikely,
       "26 read-in pairs in a row and a jmp after them", to_program, 10},
      {"blocks", blocks, true, TapeKind::kProgram, Certainty::kSure,
       "1 read-in pair, a jmp after it and 1 block whose checksum matches", to_program, 0},
      {"program cut short", words_tape({0320100, 1, 0320101}), true, TapeKind::kDamagedProgram,
       Certainty::kGuess, "the only 3 words before the tape ends, which begin a read-in part",
       to_program, 0},
      {"text", hi, true, TapeKind::kText, Certainty::kSure,
       "8 of 8 frames with holes read as characters", to_text, 0},
      {"worn text", worn_hi, true, TapeKind::kDamagedText, Certainty::kLikely,
       "8 of 9 frames with holes read as characters", to_text, 0},
      {"ascii", "Hi!\n", true, TapeKind::kAscii, Certainty::kSure, "its bytes, all printable ASCII",
       "tapewise -f punches it", 0},
      {"ascii start", "Hi!\n", false, TapeKind::kAscii, Certainty::kLikely,
       "its first 4 bytes, all printable ASCII", "tapewise -f punches it", 0},
      {"noise", noise, true, TapeKind::kOther, Certainty::kCannotTell, "", to_either, 0},
      {"one pair", words_tape({0320100, 1}), true, TapeKind::kOther, Certainty::kCannotTell, "",
       to_either, 0},
  };
  for (const auto& c : cases) {
    // The result carries everything the case names, so one call is enough; each check prints the
    // case's name, since they all run in one test.
    const TapeJudgement judgement = judge_tape(c.tape, c.whole);
    EXPECT_EQ(judgement.kind, c.kind) << c.name << ": " << judgement.what;
    EXPECT_EQ(judgement.certainty, c.certainty) << c.name;
    EXPECT_EQ(judgement.evidence, c.evidence) << c.name;
    EXPECT_EQ(judgement.otherwise, c.otherwise) << c.name;
    EXPECT_EQ(judgement.leader_frames, c.leader) << c.name;
  }
  // The damaged tape's longest run is the 26 pairs after the spoilt one, and that is the evidence
  // given. With no evidence, as for the noise below, the description goes from the certainty
  // straight to the other readings, without "from".
  EXPECT_EQ(judge_tape(damaged).what, "a damaged program tape");
  EXPECT_EQ(describe(judge_tape(damaged)),
            "likely, from 26 read-in pairs in a row and a jmp after them; --text reads it as text");
  // Two wordings for the same kind: random bytes mix frames with and without bit 7, while the lone
  // pair is all binary frames, and the text says so.
  EXPECT_EQ(judge_tape(noise).what, "neither a program nor FIO-DEC text: binary or random bytes");
  EXPECT_EQ(judge_tape(words_tape({0320100, 1})).what,
            "neither a program nor FIO-DEC text: binary frames, as a program's are, but no "
            "program's words");
  EXPECT_EQ(describe(judge_tape(noise)), "cannot tell; " + to_either);
  // Blank leader that the caller passed over itself counts the same.
  const TapeJudgement after_leader = judge_tape(program.substr(10), true, 10);
  EXPECT_EQ(after_leader.kind, TapeKind::kProgram);
  EXPECT_EQ(after_leader.leader_frames, 10U);
  EXPECT_EQ(judge_tape("", true, 5).kind, TapeKind::kBlank);
  // tape_kind() keeps to the kinds it always gave.
  EXPECT_EQ(tape_kind(damaged), TapeKind::kProgram);
  EXPECT_EQ(tape_kind(words_tape({0320100, 1, 0320101})), TapeKind::kProgram);
  EXPECT_EQ(tape_kind(worn_hi), TapeKind::kText);
  EXPECT_EQ(tape_kind("Hi!\n"), TapeKind::kOther);
  EXPECT_EQ(describe(Certainty::kGuess), "a guess");
}

}  // namespace
}  // namespace tapewise
