// A damaged program tape read back into step: a frame lost or doubled
// anywhere in a block is one fault that names where it went, and the words
// after it read in step, on every kernel and however the tape is cut into
// pieces; leader inside a block is a splice; a tape that goes on with
// another program after its jmp is parts of their own; the start is known
// only once the program's jmp is read.
//
// The tapes are written out word by word: each 18-bit word is three frames,
// 0x80 with six bits each, the highest first, so 320100 ("dio 100") is
// 9A 81 80.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "program/program_reading.h"
#include "tapewise/names.h"
#include "tapewise/program_tape.h"
#include "test_support.h"

#ifndef __EMSCRIPTEN__
#include "command_run.h"
#endif

namespace tapewise {
namespace {

using test_support::word_frames;

// The one's-complement sum, end-around carry, of a block's words.
std::uint32_t checksum_of(const std::vector<std::uint32_t>& words) {
  std::uint64_t sum = 0;
  for (const std::uint32_t word : words) sum += word;
  while (sum > 0777777) sum = (sum & 0777777) + (sum >> 18);
  return static_cast<std::uint32_t>(sum);
}

const std::string kGap(5, '\0');

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A word a frame may be lost or doubled in: where it begins, and, in a
// read-in part, the address of its pair, whose word may be lost with it.
struct Hit {
  std::size_t start;
  bool read_in;
  std::uint32_t address;
};

// A block of words from first, with its dio words and checksum, and where
// each of its words begins.
void add_block(std::string& tape, std::uint32_t first, const std::vector<std::uint32_t>& data,
               std::vector<Hit>& data_word_starts) {
  std::vector<std::uint32_t> all = {0320000 | first,
                                    0320000 | (first + static_cast<std::uint32_t>(data.size()))};
  all.insert(all.end(), data.begin(), data.end());
  data_word_starts.push_back({tape.size(), false, 0});      // its dio A
  data_word_starts.push_back({tape.size() + 3, false, 0});  // and dio B
  tape += word_frames(all[0]) + word_frames(all[1]);
  for (const std::uint32_t word : data) {
    data_word_starts.push_back({tape.size(), false, 0});
    tape += word_frames(word);
  }
  data_word_starts.push_back({tape.size(), false, 0});
  tape += word_frames(checksum_of(all)) + kGap;
}

struct SmallTape {
  std::string tape;
  std::vector<Hit> data_word_starts;  // the read-in pairs' words, blocks' data words and checksums
};

// Leader; a read-in part that loads a loader of 4 words at 7751-7754 and
// jumps there; blocks of 8, 1 and 4 words with blank gaps between, as
// spacewar's are punched; the jmp to 100; trailer.
SmallTape small_tape() {
  SmallTape small;
  small.tape = kGap;
  const std::uint32_t loader[] = {0730002, 0320100, 0610000, 0};
  for (std::uint32_t w = 0; w < 4; ++w) {
    small.data_word_starts.push_back({small.tape.size(), true, 07751 + w});
    small.tape += word_frames(0327751 + w);
    small.data_word_starts.push_back({small.tape.size(), true, 07751 + w});
    small.tape += word_frames(loader[w]);
  }
  small.tape += word_frames(0607751) + kGap;
  std::mt19937 random(11);
  std::vector<std::uint32_t> data(8);
  for (std::uint32_t& word : data) word = random() & 0777777;
  add_block(small.tape, 0100, data, small.data_word_starts);
  add_block(small.tape, 0120, {0777777}, small.data_word_starts);
  add_block(small.tape, 0200, {0, 0200100, 0600200, 0654321}, small.data_word_starts);
  small.tape += word_frames(0600100) + kGap;
  return small;
}

std::string describe_all(const std::vector<ProgramFault>& faults) {
  std::string text;
  for (const ProgramFault& fault : faults) text += describe(fault) + "\n";
  return text;
}

// What a reading on one kernel's loop came to: its faults, parts, memory
// and start, the tape fed in pieces of the sizes given (0: whole).
struct Reading {
  std::vector<ProgramFault> faults;
  std::string parts;
  std::vector<ProgramPart> part_list;
  ProgramMemory memory;
  std::optional<std::uint32_t> start;
  std::optional<std::uint32_t> known_start;
  ProgramCounts counts;
};

class Heard final : public ProgramListener {
 public:
  explicit Heard(Reading& reading, bool words = false) : reading_(reading), words_(words) {}
  // A reader told of every word reads a frame at a time, never by the
  // kernel's loop of whole words.
  bool wants_words() const override { return words_; }
  void part(const ProgramPart& part) override {
    reading_.part_list.push_back(part);
    reading_.parts += std::to_string(part.number) + " " + std::to_string(part.first_frame) + "-" +
                      std::to_string(part.end_frame) + " " + std::to_string(part.words) + " " +
                      std::to_string(part.checksum_punched) + "/" +
                      std::to_string(part.checksum_computed) + "\n";
  }
  void fault(const ProgramFault& fault) override { reading_.faults.push_back(fault); }

 private:
  Reading& reading_;
  bool words_;
};

Reading read_on(ProgramWordsLoop loop, const std::string& tape, std::mt19937* cuts,
                bool words = false) {
  Reading reading;
  Heard heard(reading, words);
  ProgramReading reader(heard, 0, loop);
  const auto* bytes = reinterpret_cast<const unsigned char*>(tape.data());
  for (std::size_t at = 0; at < tape.size();) {
    const std::size_t size =
        cuts == nullptr ? tape.size() : std::min<std::size_t>(tape.size() - at, 1 + (*cuts)() % 29);
    reader.write(bytes + at, size);
    at += size;
  }
  reader.close();
  reading.memory = reader.memory();
  reading.start = reader.start();
  reading.known_start = reader.known_start();
  reading.counts = reader.counts();
  return reading;
}

// The same words loaded, but for the addresses from first to last.
void expect_same_memory(const ProgramMemory& read, const ProgramMemory& intact,
                        std::uint32_t first = 1, std::uint32_t last = 0) {
  for (std::uint32_t address = 0; address < kFieldWords; ++address) {
    if (address >= first && address <= last) continue;
    ASSERT_EQ(read.loaded(address), intact.loaded(address)) << std::oct << address;
    ASSERT_EQ(read.word(address), intact.word(address)) << std::oct << address;
  }
}

// The tape with its frame k taken out, or doubled.
std::string slipped(const std::string& tape, std::size_t k, bool doubled) {
  std::string damaged = tape;
  if (doubled) {
    damaged.insert(k, 1, tape[k]);
  } else {
    damaged.erase(k, 1);
  }
  return damaged;
}

// Which word of the intact tape frame is in: every three frames with bit 7
// are a word.
std::size_t word_index(const std::string& tape, std::size_t frame) {
  std::size_t binary = 0;
  for (std::size_t i = 0; i < frame && i < tape.size(); ++i) {
    if ((tape[i] & 0x80) != 0) ++binary;
  }
  return binary / 3;
}

// Whether one of the frames of the intact tape's word that frame is in,
// dropped (doubled false) or doubled, gives the damaged tape.
bool one_of_its_word(const std::string& intact, std::size_t frame, bool doubled,
                     const std::string& damaged) {
  const std::size_t word = word_index(intact, frame);
  for (std::size_t j = 0; j < intact.size(); ++j) {
    if ((intact[j] & 0x80) == 0 || word_index(intact, j) != word) continue;
    if (slipped(intact, j, doubled) == damaged) return true;
  }
  return false;
}

class Resync : public test_support::EveryKernel {
 protected:
  // The tape with the frame at k taken out (doubled false) or doubled: one
  // fault, which names the frame (missing: the intact tape without the
  // frame it names is this tape; doubled: with that frame doubled), or,
  // where the block's sum matches as well a few words on, the words the
  // frame may be in, from the word hit on; the memory and start of the
  // intact tape, and the same whole as in pieces.
  static void expect_one_slip(const std::string& intact, const Reading& good, std::size_t k,
                              bool doubled, std::mt19937& cuts, const Hit& hit) {
    const std::string damaged = slipped(intact, k, doubled);
    SCOPED_TRACE((doubled ? "frame doubled at " : "frame dropped at ") + std::to_string(k));
    const Reading whole = read_on(kernel().program_words, damaged, nullptr);
    ASSERT_EQ(whole.faults.size(), 1U) << describe_all(whole.faults);
    const ProgramFault& fault = whole.faults[0];
    EXPECT_EQ(fault.kind, doubled ? FaultKind::kFrameDoubled : FaultKind::kFrameMissing);
    if (hit.read_in) {
      // No checksum says which frame of a pair's word went, nor what it
      // was: the word is named, and its pair may load nothing.
      EXPECT_TRUE(one_of_its_word(intact, fault.frame, doubled, damaged)) << describe(fault);
      expect_same_memory(whole.memory, good.memory, hit.address, hit.address);
    } else if (fault.count == 0) {
      std::string put_back = damaged;
      if (doubled) {
        put_back.erase(fault.frame, 1);
      } else {
        put_back.insert(fault.frame, 1, intact[fault.frame]);
      }
      EXPECT_EQ(put_back, intact) << describe(fault);
      expect_same_memory(whole.memory, good.memory);
    } else {
      const std::size_t hit_word = word_index(intact, k);
      const std::size_t named = word_index(intact, fault.frame);
      EXPECT_LE(named, hit_word) << describe(fault);
      EXPECT_LE(hit_word, named + fault.count) << describe(fault);
      // The block's words may be read wrong where the frame may be, but
      // none after it.
      const ProgramPart& block = whole.part_list.at(fault.part);
      ASSERT_EQ(block.number, fault.part);
      expect_same_memory(whole.memory, good.memory, block.first_address, block.last_address);
    }
    EXPECT_EQ(whole.known_start, good.known_start);
    EXPECT_EQ(whole.counts.missing_frames + whole.counts.stray_frames, 1U);
    EXPECT_EQ(whole.counts.input_frames + whole.counts.missing_frames,
              3 * whole.counts.words + whole.counts.partial_word_frames +
                  whole.counts.skipped_frames + whole.counts.stray_frames);
    const Reading pieces = read_on(kernel().program_words, damaged, &cuts);
    EXPECT_EQ(describe_all(pieces.faults), describe_all(whole.faults));
    EXPECT_EQ(pieces.parts, whole.parts);
    expect_same_memory(pieces.memory, whole.memory);
  }
};

// Every frame of every read-in pair and every word of the blocks of a small
// tape, dropped and doubled.
TEST_P(Resync, AnyFrameLostOrDoubledInAPairOrABlockIsOneFaultThatNamesIt) {
  const SmallTape small = small_tape();
  const Reading good = read_on(kernel().program_words, small.tape, nullptr);
  ASSERT_TRUE(good.faults.empty()) << describe_all(good.faults);
  ASSERT_EQ(good.known_start, 0100U);
  std::mt19937 cuts(3);
  for (const Hit& hit : small.data_word_starts) {
    for (std::size_t k = hit.start; k < hit.start + 3; ++k) {
      expect_one_slip(small.tape, good, k, false, cuts, hit);
      expect_one_slip(small.tape, good, k, true, cuts, hit);
    }
  }
}

const std::string kSpacewar = TAPEWISE_TEST_DATA "/spacewar/spacewar.rim";

// examples/program.rim is a read-in tape with no checksum anywhere: 10
// blank frames, then from frame 10 nineteen pairs, dio 100 to dio 125,
// and jmp 100 at frames 124 to 126, then 10 blank frames. Each of its frames
// dropped and doubled is one fault, which names a frame of the word hit;
// the memory is the intact tape's but for the pair hit, whose word may be
// unknown; where the jmp is hit the start may be unknown, never wrong. A
// frame dropped from the jmp leaves the tape ending inside it, the tape's
// end at frame 136 named.
TEST_P(Resync, EveryFrameOfAReadInTapeLostOrDoubledIsOneFaultThatNamesIt) {
  const std::string intact = read_file(TAPEWISE_EXAMPLES_DIR "/program.rim");
  ASSERT_EQ(intact.size(), 137U);
  const Reading good = read_on(kernel().program_words, intact, nullptr);
  ASSERT_TRUE(good.faults.empty()) << describe_all(good.faults);
  std::mt19937 cuts(5);
  for (std::size_t k = 10; k < 127; ++k) {
    ASSERT_NE(intact[k] & 0x80, 0) << k;
    const bool in_jmp = k >= 124;
    // The pair's address: dio 100 to dio 114, then dio 120 to dio 125.
    const std::size_t pair = (k - 10) / 6;
    const auto address = static_cast<std::uint32_t>(pair < 13 ? 0100 + pair : 0120 + pair - 13);
    for (const bool doubled : {false, true}) {
      const std::string damaged = slipped(intact, k, doubled);
      SCOPED_TRACE((doubled ? "frame doubled at " : "frame dropped at ") + std::to_string(k));
      const Reading whole = read_on(kernel().program_words, damaged, nullptr);
      ASSERT_EQ(whole.faults.size(), 1U) << describe_all(whole.faults);
      const ProgramFault& fault = whole.faults[0];
      if (in_jmp && !doubled) {
        EXPECT_EQ(fault.kind, FaultKind::kCutShort) << describe(fault);
        EXPECT_EQ(fault.frame, 136U);
      } else {
        EXPECT_EQ(fault.kind, doubled ? FaultKind::kFrameDoubled : FaultKind::kFrameMissing);
        EXPECT_TRUE(one_of_its_word(intact, fault.frame, doubled, damaged)) << describe(fault);
      }
      expect_same_memory(whole.memory, good.memory, in_jmp ? 1 : address, in_jmp ? 0 : address);
      if (whole.known_start || !in_jmp) {
        EXPECT_EQ(whole.known_start, std::optional<std::uint32_t>{0100});
      }
      EXPECT_EQ(whole.counts.input_frames + whole.counts.missing_frames,
                3 * whole.counts.words + whole.counts.partial_word_frames +
                    whole.counts.skipped_frames + whole.counts.stray_frames);
      const Reading pieces = read_on(kernel().program_words, damaged, &cuts);
      EXPECT_EQ(describe_all(pieces.faults), describe_all(whole.faults));
      expect_same_memory(pieces.memory, whole.memory);
    }
  }
}

// Spacewar's blocks are of 64 words (192 frames) from frame 533, each
// followed by 3 frames of checksum and 5 blank frames: frames at random
// anywhere in its blocks 4 to 25.
TEST_P(Resync, AFrameLostOrDoubledInSpacewarIsOneFaultThatNamesIt) {
  const std::string tape = read_file(kSpacewar);
  ASSERT_EQ(tape.size(), 8570U);
  const Reading good = read_on(kernel().program_words, tape, nullptr);
  ASSERT_TRUE(good.faults.empty()) << describe_all(good.faults);
  ASSERT_EQ(good.known_start, 04U);
  std::mt19937 random(1962);
  std::mt19937 cuts(4);
  for (int round = 0; round < 200; ++round) {
    // Blocks 4 to 25 begin every 206 frames from 533 (block 26 is shorter).
    const std::size_t block = 533 + 206 * (random() % 22);
    // Its dio words, its 64 words and its checksum.
    const std::size_t k = block + random() % 201;
    ASSERT_NE(tape[k] & 0x80, 0) << k;
    expect_one_slip(tape, good, k, round % 2 == 1, cuts, Hit{k, false, 0});
  }
}

// Every frame of spacewar but those of its last word, the jmp at 8566 to
// 8568: its read-in part, 21 pairs, dio 7751 to dio 7775, from frame 240
// and its jmp at 366 to 368, then its 46 blocks, each named where it lost
// or doubled a frame.
TEST_P(Resync, EveryFrameOfSpacewarLostOrDoubledIsOneFaultThatNamesIt) {
  const std::string tape = read_file(kSpacewar);
  ASSERT_EQ(tape.size(), 8570U);
  const Reading good = read_on(kernel().program_words, tape, nullptr);
  ASSERT_TRUE(good.faults.empty()) << describe_all(good.faults);
  std::mt19937 cuts(6);
  for (std::size_t k = 240; k < 8566; ++k) {
    if ((tape[k] & 0x80) == 0) continue;
    const bool read_in = k < 369;
    const auto address = static_cast<std::uint32_t>(07751 + (k - 240) / 6);
    for (const bool doubled : {false, true})
      expect_one_slip(tape, good, k, doubled, cuts, Hit{k, read_in, read_in ? address : 0});
  }
  // The jmp 4, B0 80 84, then one blank frame: a frame of it lost, the tape
  // ends inside it and the start is not known; doubled, a frame of it is
  // named, and the start is known to be 4 only where the jmp reads so with
  // the frame taken out or left in.
  for (std::size_t k = 8566; k < 8569; ++k) {
    for (const bool doubled : {false, true}) {
      const std::string damaged = slipped(tape, k, doubled);
      SCOPED_TRACE((doubled ? "frame doubled at " : "frame dropped at ") + std::to_string(k));
      const Reading whole = read_on(kernel().program_words, damaged, nullptr);
      ASSERT_EQ(whole.faults.size(), 1U) << describe_all(whole.faults);
      const ProgramFault& fault = whole.faults[0];
      EXPECT_EQ(fault.kind, doubled ? FaultKind::kFrameDoubled : FaultKind::kCutShort);
      EXPECT_EQ(fault.frame, doubled ? k : 8569U) << describe(fault);
      EXPECT_EQ(whole.known_start,
                doubled && k == 8568 ? std::optional<std::uint32_t>{04} : std::nullopt);
      // The last jmp read: the jmp mended, or the loader's, jmp 7751.
      EXPECT_EQ(whole.start, std::optional<std::uint32_t>{doubled ? 04U : 07751U});
      expect_same_memory(whole.memory, good.memory);
    }
  }
}

// A bit of a read-in pair's dio changed: spacewar's frame 300 is 9A, the
// first of dio 7763 (327763), whose word is 247776, a dac itself. The dio
// with channel 2, 5 or 6 changed (0x98, 0x8A, 0xBA) reads 30, 12 or 72
// where 32 must stand; the pairs around it are in step as they stand, so
// the pair is passed over, no frame is called missing, and all but 7763
// loads as on the intact tape.
TEST_P(Resync, ABitChangedInAReadInDioPassesItsPairOver) {
  const std::string intact = read_file(kSpacewar);
  const Reading good = read_on(kernel().program_words, intact, nullptr);
  std::mt19937 cuts(300);
  const struct {
    unsigned char bit;
    const char* fault;
  } cases[] = {
      {0x02, "frame 300: read-in part: 307763 where a dio or jmp must stand (2 words passed over)"},
      {0x10, "frame 300: read-in part: 127763 where a dio or jmp must stand (2 words passed over)"},
      {0x20, "frame 300: read-in part: 727763 where a dio or jmp must stand (2 words passed over)"},
  };
  for (const auto& change : cases) {
    std::string tape = intact;
    tape[300] = static_cast<char>(tape[300] ^ change.bit);
    SCOPED_TRACE(change.fault);
    for (std::mt19937* pieces : {static_cast<std::mt19937*>(nullptr), &cuts}) {
      const Reading read = read_on(kernel().program_words, tape, pieces);
      EXPECT_EQ(describe_all(read.faults), std::string(change.fault) + "\n");
      ASSERT_FALSE(read.part_list.empty());
      EXPECT_EQ(read.part_list[0].jump, 07751U);
      EXPECT_EQ(read.part_list[0].words, 20U);
      EXPECT_EQ(read.counts.missing_frames + read.counts.stray_frames, 0U);
      EXPECT_FALSE(read.memory.loaded(07763));
      expect_same_memory(read.memory, good.memory, 07763, 07763);
      EXPECT_EQ(read.parts.substr(read.parts.find('\n')), good.parts.substr(good.parts.find('\n')));
      EXPECT_EQ(read.known_start, 04U);
    }
  }
}

// 100 random bytes ahead of examples/program.rim, whose 10 frames of
// leader then begin at frame 100 and its first pair at 110: one fault
// passes the junk over, from its first frame with bit 7, every three of
// its frames with bit 7 a word, and the read-in part is read whole after
// the leader. Junk whose first and third words are each a dio, dac or jmp
// (their first frame's six bits 32 or 33, 24 or 25, 60 or 61 in octal)
// reads as a read-in part's start, and is left out.
TEST_P(Resync, JunkAheadOfATapeIsPassedOverInOneFault) {
  const std::string intact = read_file(TAPEWISE_EXAMPLES_DIR "/program.rim");
  const Reading good = read_on(kernel().program_words, intact, nullptr);
  std::mt19937 random(1960);
  std::mt19937 cuts(100);
  const auto may_begin = [](unsigned char first) {
    const unsigned bits = first & 077U;
    return bits == 032 || bits == 033 || bits == 024 || bits == 025 || bits == 060 || bits == 061;
  };
  for (int round = 0; round < 200; ++round) {
    std::string junk(100, '\0');
    for (char& byte : junk) byte = static_cast<char>(random() & 0xFF);
    std::vector<std::size_t> binary;
    for (std::size_t i = 0; i < junk.size(); ++i) {
      if ((junk[i] & 0x80) != 0) binary.push_back(i);
    }
    if (binary.size() >= 9 && may_begin(static_cast<unsigned char>(junk[binary[0]])) &&
        may_begin(static_cast<unsigned char>(junk[binary[6]])))
      continue;
    SCOPED_TRACE("round " + std::to_string(round));
    for (std::mt19937* pieces : {static_cast<std::mt19937*>(nullptr), &cuts}) {
      const Reading read = read_on(kernel().program_words, junk + intact, pieces);
      ASSERT_EQ(read.faults.size(), 1U) << describe_all(read.faults);
      const ProgramFault& fault = read.faults[0];
      EXPECT_EQ(fault.kind, FaultKind::kRealigned);
      EXPECT_EQ(fault.frame, binary[0]);
      EXPECT_EQ(fault.in_step_frame, 110U);
      EXPECT_EQ(fault.count, binary.size() / 3);
      ASSERT_EQ(read.part_list.size(), 1U);
      EXPECT_EQ(read.part_list[0].first_frame, 110U);
      EXPECT_EQ(read.part_list[0].words, 19U);
      EXPECT_EQ(read.part_list[0].jump, 0100U);
      EXPECT_EQ(read.start, 0100U);
      EXPECT_EQ(read.counts.stray_frames, binary.size() % 3);
      expect_same_memory(read.memory, good.memory);
    }
  }
}

// A read-in part with faults of its own, on a tape with no leader ahead of
// it, is the tape's part, not junk ahead of one: it reaches its jmp with
// more words in step than passed over. dio 100 and 1; 777777 where a dio
// must stand; dio 100 and 5, loading 100 again; dio 7777 and 123456;
// jmp 7777.
TEST_P(Resync, ADamagedReadInPartWithoutLeaderIsReadNotPassedOver) {
  std::string tape;
  for (const std::uint32_t word :
       {0320100U, 1U, 0777777U, 0320100U, 5U, 0327777U, 0123456U, 0607777U})
    tape += word_frames(word);
  std::mt19937 cuts(7);
  tape += std::string(300, '\0');
  for (std::mt19937* pieces : {static_cast<std::mt19937*>(nullptr), &cuts}) {
    const Reading read = read_on(kernel().program_words, tape, pieces);
    ASSERT_EQ(read.faults.size(), 2U) << describe_all(read.faults);
    EXPECT_EQ(read.faults[0].kind, FaultKind::kNotDio);
    EXPECT_EQ(read.faults[0].frame, 6U);
    EXPECT_EQ(read.faults[1].kind, FaultKind::kLoadedTwice);
    EXPECT_EQ(read.start, 07777U);
    EXPECT_TRUE(read.memory.loaded(0100));
    EXPECT_EQ(read.memory.word(0100), 5U);
    EXPECT_EQ(read.memory.word(07777), 0123456U);
    EXPECT_EQ(read.memory.size(), 2U);
  }
}

// A tape the fuzzer made: a read-in part and blocks cut short by leader
// and another tape, twice, then blocks whose words are out of step. The
// blocks' words read by the kernel's loop leave the reader where reading
// them a frame at a time does, so the faults and parts are the same
// either way, and however the tape is cut.
TEST_P(Resync, ReadsAlikeByTheWordsLoopOrAFrameAtATime) {
  const std::string tape = read_file(TAPEWISE_TEST_DATA "/resync/two_splices.tape");
  const Reading frame_at_a_time = read_on(kernel().program_words, tape, nullptr, true);
  ASSERT_GE(frame_at_a_time.faults.size(), 3U);
  std::mt19937 cuts(1962);
  for (std::mt19937* pieces : {static_cast<std::mt19937*>(nullptr), &cuts}) {
    const Reading read = read_on(kernel().program_words, tape, pieces);
    EXPECT_EQ(describe_all(read.faults), describe_all(frame_at_a_time.faults));
    EXPECT_EQ(read.parts, frame_at_a_time.parts);
    expect_same_memory(read.memory, frame_at_a_time.memory);
  }
}

// The simulator's boot loads and runs only the first program on such a
// tape: program.rim's 19 words at 100-125, and none of spacewar's, such
// as its start, 4, and its loader at 7751.
TEST(Resync, AnotherProgramLoadsNothingOverTheFirst) {
  const Program program =
      read_program(read_file(TAPEWISE_EXAMPLES_DIR "/program.rim") + read_file(kSpacewar));
  EXPECT_TRUE(program.faults.empty()) << describe_all(program.faults);
  EXPECT_EQ(program.memory.size(), 19U);
  // Its first pair, frames 10-15: 9A 81 80 92 81 90, dio 100 and 220120;
  // spacewar's block 4 loads 100 too.
  EXPECT_EQ(program.memory.word(0100), 0220120U);
  EXPECT_TRUE(program.memory.loaded(0125));
  EXPECT_FALSE(program.memory.loaded(04));
  EXPECT_FALSE(program.memory.loaded(07751));
  EXPECT_EQ(program.known_start, 0100U);
  EXPECT_EQ(program.start, 04U);  // the last jmp read, spacewar's
  ASSERT_EQ(program.parts.size(), 48U);
  EXPECT_EQ(program.parts[1].program, 1U);
  EXPECT_EQ(program.parts[1].kind, PartKind::kReadIn);
  EXPECT_EQ(program.parts[2].number, 1U);
}

INSTANTIATE_TEST_SUITE_P(Kernels, Resync, ::testing::ValuesIn(test_support::kernels()),
                         test_support::KernelName());

#ifndef __EMSCRIPTEN__

// Bytes written out in hex, two digits each.
std::string hex_bytes(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// The report's lines but its blocks' (47 on spacewar), and the line of
// each block named; and but the first ones, of the tape's kind, which the
// report's own tests hold.
std::string report_lines(const std::string& tape, const std::vector<std::string>& blocks) {
  const test_support::CommandRun run = test_support::run_command(TAPEWISE_REPORT_BINARY, {}, tape);
  std::istringstream lines(run.out);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    const bool block = line.rfind("block ", 0) == 0 || line.rfind("program 2, block ", 0) == 0;
    bool named = false;
    for (const std::string& name : blocks) named = named || line.rfind(name + ":", 0) == 0;
    const bool kind = line.rfind("tape: ", 0) == 0 || line.rfind("judged: ", 0) == 0;
    if ((!block || named) && !kind) kept += line + "\n";
  }
  return kept + "exit " + std::to_string(run.status) + "\n";
}

const char* const kHead =
    "numbers: decimal; addresses, words and checksums in octal; frames count from 0\n"
    "field: 0-7777\n"
    "read-in: frames 240-368, 21 words, addresses 7751-7775, jmp 7751\n";

// The jmp 4 at the end of spacewar, B0 80 84, with its 80 doubled reads
// B0 80 80 84: jmp 0 and one frame after it. Taking out one of the two 80s
// gives jmp 4, but so would a jmp 0 with a stray frame after it be read:
// the start is not known.
TEST(ResyncReport, SpacewarWithAFrameOfItsJmpDoubled) {
  std::string tape = read_file(kSpacewar);
  tape.insert(8567, 1, tape[8567]);
  EXPECT_EQ(report_lines(tape, {}),
            std::string(kHead) +
                "fault: frame 8567: block 46: a frame seems to be doubled here: the words after "
                "it are in step again if it is taken out\n"
                "start: unknown: a frame of the program's jmp seems doubled; taken out, the jmp "
                "reads 4\n"
                "load: load -b\n"
                "input_frames: 8571\n"
                "words: 2698\n"
                "skipped_frames: 476\n"
                "partial_word_frames: 0\n"
                "loaded_words: 2537\n"
                "parts: 47\n"
                "faults: 1\n"
                "stray_frames: 1\n"
                "result: damaged\n"
                "exit 1\n");
}

TEST(ResyncReport, SpacewarWithAFrameDroppedAt800) {
  std::string tape = read_file(kSpacewar);
  tape.erase(800, 1);
  // Block 5 is frames 739-939: frame 800 is the second of its 19th data
  // word (799-801), and its last frame moves to 938. Its words and the
  // tape's are those of the intact tape.
  EXPECT_EQ(report_lines(tape, {"block 5"}),
            std::string(kHead) +
                "block 5: frames 739-938, 64 words, addresses 200-277, checksum 252160 punched, "
                "252160 computed\n"
                "fault: frame 800: block 5: a frame seems to be missing here: the words after it "
                "are in step again if one is added\n"
                "start: 4\n"
                "load: load -b\n"
                "input_frames: 8569\n"
                "words: 2698\n"
                "skipped_frames: 476\n"
                "partial_word_frames: 0\n"
                "loaded_words: 2537\n"
                "parts: 47\n"
                "faults: 1\n"
                "missing_frames: 1\n"
                "result: damaged\n"
                "exit 1\n");
}

TEST(ResyncReport, SpacewarWithAFrameDoubledAt800) {
  std::string tape = read_file(kSpacewar);
  tape.insert(800, 1, tape[800]);
  EXPECT_EQ(report_lines(tape, {"block 5", "block 6"}),
            std::string(kHead) +
                "block 5: frames 739-940, 64 words, addresses 200-277, checksum 252160 punched, "
                "252160 computed\n"
                "fault: frame 800: block 5: a frame seems to be doubled here: the words after it "
                "are in step again if it is taken out\n"
                "block 6: frames 946-1146, 64 words, addresses 300-377, checksum 077276 punched, "
                "077276 computed\n"
                "start: 4\n"
                "load: load -b\n"
                "input_frames: 8571\n"
                "words: 2698\n"
                "skipped_frames: 476\n"
                "partial_word_frames: 0\n"
                "loaded_words: 2537\n"
                "parts: 47\n"
                "faults: 1\n"
                "stray_frames: 1\n"
                "result: damaged\n"
                "exit 1\n");
}

// Block 20 begins at 533 + 16 * 206 = 3829: cut at 4000, 171 frames in,
// after its dio words and 55 whole words (2100 to 2166). The words read:
// 43 of the read-in part, 26, 4 and 18 of blocks 1 to 3, 67 of each of
// blocks 4 to 19, and 57 of block 20; the blank frames: 240 of leader and
// 5 after each of the 20 parts before block 20.
TEST(ResyncReport, SpacewarCutAt4000) {
  const std::string tape = read_file(kSpacewar).substr(0, 4000);
  EXPECT_EQ(report_lines(tape, {"block 20"}),
            std::string(kHead) +
                "block 20: frames 3829-3999, 55 words, addresses 2100-2166, cut short\n"
                "fault: frame 4000: the tape ends inside block 20, after 55 of its 64 words\n"
                "start: unknown: the tape ends before the program's jmp; the last jmp read, 7751, "
                "starts its loader\n"
                "load: load -b\n"
                "input_frames: 4000\n"
                "words: 1220\n"
                "skipped_frames: 340\n"
                "partial_word_frames: 0\n"
                "loaded_words: 1139\n"
                "parts: 21\n"
                "faults: 1\n"
                "result: damaged\n"
                "exit 1\n");
}

// examples/program.rim, 10 frames of leader and 19 pairs that load
// 100-125 (the sixth, frames 40-45, is 9A 81 85 BB 80 83: dio 105,
// 730003), with frame 40 lost: the pair's dio is put back where it goes
// after dio 104, and the pairs after it are read in step.
TEST(ResyncReport, AReadInTapeWithAFrameDroppedAt40) {
  std::string tape = read_file(TAPEWISE_EXAMPLES_DIR "/program.rim");
  tape.erase(40, 1);
  EXPECT_EQ(report_lines(tape, {}),
            "numbers: decimal; addresses, words and checksums in octal; frames count from 0\n"
            "field: 0-7777\n"
            "fault: frame 40: read-in part: a frame seems to be missing here: the words after it "
            "are in step again if one is added\n"
            "read-in: frames 10-125, 19 words, addresses 100-125, jmp 100\n"
            "start: 100\n"
            "load: load\n"
            "input_frames: 136\n"
            "words: 39\n"
            "skipped_frames: 20\n"
            "partial_word_frames: 0\n"
            "loaded_words: 19\n"
            "parts: 1\n"
            "faults: 1\n"
            "missing_frames: 1\n"
            "result: damaged\n"
            "exit 1\n");
  const Program program = read_program(tape);
  EXPECT_EQ(program.memory.word(0105), 0730003U);
}

// The 100 bytes ahead of program.rim begin 12 07 C6 79 E9 ...: the first
// frame with bit 7 is frame 2; 41 of the 100 have it, 13 words and 2
// frames over.
TEST(ResyncReport, JunkAheadOfAReadInTape) {
  const std::string junk = hex_bytes(
      "1207c679e91c558e6563cdfd0f28ce05389c3682c78f755d05048a736007a1c7"
      "98860053d9a7606f1a3ef00b8b1499d620268ad58a6b500a758efd28f9769034"
      "7f8fbefd1fc150af30b35a211c29213920584b18e41b9822a6a7753a422ade93"
      "91433473");
  ASSERT_EQ(junk.size(), 100U);
  const std::string tape = junk + read_file(TAPEWISE_EXAMPLES_DIR "/program.rim");
  EXPECT_EQ(report_lines(tape, {}),
            "numbers: decimal; addresses, words and checksums in octal; frames count from 0\n"
            "field: 0-7777\n"
            "fault: frame 2: read-in part: 065116 where a dio or jmp must stand; the words are in "
            "step again after blank frames, at frame 110, as after a frame lost or doubled or a "
            "splice (13 words passed over)\n"
            "read-in: frames 110-226, 19 words, addresses 100-125, jmp 100\n"
            "start: 100\n"
            "load: load\n"
            "input_frames: 237\n"
            "words: 52\n"
            "skipped_frames: 79\n"
            "partial_word_frames: 0\n"
            "loaded_words: 19\n"
            "parts: 1\n"
            "faults: 1\n"
            "stray_frames: 2\n"
            "result: damaged\n"
            "exit 1\n");
}

// Spacewar cut at 4000, as above, and a whole spacewar tape spliced on
// there, its frames 4000 on: its 240 frames of leader end block 20, and
// its parts are another program's. Its counts are both tapes'.
TEST(ResyncReport, SpacewarCutAt4000WithAnotherSpacewarSplicedOn) {
  const std::string whole = read_file(kSpacewar);
  EXPECT_EQ(report_lines(whole.substr(0, 4000) + whole, {"block 20", "program 2, block 1"}),
            std::string(kHead) +
                "block 20: frames 3829-3999, 55 words, addresses 2100-2166, cut short\n"
                "fault: frame 4000: the tape ends inside block 20, after 55 of its 64 words, and "
                "goes on with another tape after blank frames\n"
                "program 2, read-in: frames 4240-4368, 21 words, addresses 7751-7775, jmp 7751\n"
                "program 2, block 1: frames 4374-4451, 23 words, addresses 3-31, checksum 534347 "
                "punched, 534347 computed\n"
                "start: unknown: the tape ends before the program's jmp; the last jmp read, 4, is "
                "another program's\n"
                "load: load -b\n"
                "input_frames: 12570\n"
                "words: 3918\n"
                "skipped_frames: 816\n"
                "partial_word_frames: 0\n"
                "loaded_words: 3676\n"
                "parts: 68\n"
                "faults: 1\n"
                "result: damaged\n"
                "exit 1\n");
}

// examples/program.rim, a read-in tape of 137 frames (10 of leader, 39
// words, 10 of trailer) that loads 100-125 and starts at 100, with
// spacewar after it: the simulator's boot runs the first, which reads no
// further, so the start is 100; spacewar is a program of its own, its
// frames 137 on.
TEST(ResyncReport, AReadInTapeWithSpacewarAfterIt) {
  const std::string tape = read_file(TAPEWISE_EXAMPLES_DIR "/program.rim") + read_file(kSpacewar);
  EXPECT_EQ(report_lines(tape, {"program 2, block 1"}),
            "numbers: decimal; addresses, words and checksums in octal; frames count from 0\n"
            "field: 0-7777\n"
            "read-in: frames 10-126, 19 words, addresses 100-125, jmp 100\n"
            "program 2, read-in: frames 377-505, 21 words, addresses 7751-7775, jmp 7751\n"
            "program 2, block 1: frames 511-588, 23 words, addresses 3-31, checksum 534347 "
            "punched, 534347 computed\n"
            "start: 100\n"
            "load: load\n"
            "input_frames: 8707\n"
            "words: 2737\n"
            "skipped_frames: 496\n"
            "partial_word_frames: 0\n"
            "loaded_words: 2556\n"
            "parts: 48\n"
            "faults: 0\n"
            "result: intact\n"
            "exit 0\n");
}

#endif  // __EMSCRIPTEN__

}  // namespace
}  // namespace tapewise
