// Several reads of one tape merged: a frame misread, lost or doubled in one
// read is outvoted by the others, leader and trailer of other lengths and
// the junk of a torn end are told of and left out, two reads that disagree
// are undecided unless a block's checksum tells, and reads damaged at
// random places give the tape back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tapewise/tape_merge.h"
#include "test_support.h"

namespace tapewise {
namespace {

using test_support::from_hex;
using test_support::to_hex;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

MergedTape merge_all(const std::vector<std::string>& reads) {
  const std::vector<std::string_view> views(reads.begin(), reads.end());
  return merge_reads(views);
}

std::vector<std::string> lines_of(const MergedTape& merged) {
  std::vector<std::string> lines;
  for (const MergePlace& place : merged.places) lines.push_back(describe(place));
  return lines;
}

// Leader of four blank frames, a body of 24 frames 81 to 98, trailer of four.
constexpr std::string_view kLeader = "00 00 00 00 ";
constexpr std::string_view kTrailer = " 00 00 00 00";
std::string tape_of(std::string_view body_hex) {
  return from_hex(std::string(kLeader) + std::string(body_hex) + std::string(kTrailer));
}
constexpr std::string_view kBody =
    "81 82 83 84 85 86 87 88 89 8A 8B 8C 8D 8E 8F 90 91 92 93 94 95 96 97 98";

struct MergeCase {
  const char* name;
  std::vector<std::string> reads_hex;
  std::string merged_hex;
  std::vector<std::string> lines;
  std::size_t undecided;
  friend void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }
};

class MergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, TakesWhatMostReadsHaveAndTellsOfEveryPlace) {
  const MergeCase& c = GetParam();
  std::vector<std::string> reads;
  for (const std::string& hex : c.reads_hex) reads.push_back(from_hex(hex));
  const MergedTape merged = merge_all(reads);
  EXPECT_EQ(to_hex(merged.tape), to_hex(from_hex(c.merged_hex)));
  EXPECT_EQ(lines_of(merged), c.lines);
  EXPECT_EQ(merged.undecided, c.undecided);
}

const std::string kTape = std::string(kLeader) + std::string(kBody) + std::string(kTrailer);
// kBody with frames changed: the frame at index 3 (tape frame 7) and so on.
std::string body_with(std::string_view from, std::string_view to) {
  std::string hex = kTape;
  hex.replace(hex.find(from), from.size(), to);
  return hex;
}

// n blank frames, in hex.
std::string blanks(int n) {
  std::string hex;
  for (int k = 0; k < n; ++k) hex += "00 ";
  return hex;
}
// A leader of 20 blank frames, and the same with the tenth frame from the
// body punched 0x40 (frame 10 of the tape), and with five blank frames more.
const std::string kLong = blanks(20) + std::string(kBody) + std::string(kTrailer);
const std::string kFleck =
    blanks(10) + "40 " + blanks(9) + std::string(kBody) + std::string(kTrailer);
const std::string kFleckLonger = blanks(5) + kFleck;

INSTANTIATE_TEST_SUITE_P(
    Reads, MergeTest,
    ::testing::Values(
        MergeCase{"same", {kTape, kTape, kTape}, kTape, {}, 0},
        MergeCase{"misread",
                  {kTape, body_with("84", "A4"), kTape},
                  kTape,
                  {"frame 7: reads 1,3 have 0x84, read 2 has 0xa4: took 0x84 (2 of 3)"},
                  0},
        MergeCase{"lost",
                  {kTape, body_with("84 ", ""), kTape},
                  kTape,
                  {"frame 7: reads 1,3 have 0x84, read 2 has nothing: took 0x84 (2 of 3)"},
                  0},
        MergeCase{"doubled",
                  {kTape, kTape, body_with("84", "84 84")},
                  kTape,
                  {"frame 8: reads 1,2 have nothing, read 3 has 0x84: took nothing (2 of 3)"},
                  0},
        // The reference, of the median length, is the read that lost a frame.
        MergeCase{"lost_in_two_doubled_in_one",
                  {body_with("84 ", ""), body_with("90", "90 90"), body_with("8A ", "")},
                  kTape,
                  {"frame 7: read 1 has nothing, reads 2,3 have 0x84: took 0x84 (2 of 3)",
                   "frame 13: reads 1,2 have 0x8a, read 3 has nothing: took 0x8a (2 of 3)",
                   "frame 20: reads 1,3 have nothing, read 2 has 0x90: took nothing (2 of 3)"},
                  0},
        MergeCase{"two_disagree",
                  {kTape, body_with("84", "A4")},
                  kTape,
                  {"frame 7: read 1 has 0x84, read 2 has 0xa4: took 0x84 (undecided: read 1's)"},
                  1},
        MergeCase{"two_disagree_read_1_wrong",
                  {body_with("84", "A4"), kTape},
                  body_with("84", "A4"),
                  {"frame 7: read 1 has 0xa4, read 2 has 0x84: took 0xa4 (undecided: read 1's)"},
                  1},
        MergeCase{"three_disagree",
                  {kTape, body_with("84", "A4"), body_with("84", "C4")},
                  kTape,
                  {"frame 7: read 1 has 0x84, read 2 has 0xa4, read 3 has 0xc4: took 0x84 "
                   "(undecided: read 1's)"},
                  1},
        MergeCase{"leader",
                  {kTape, kTape.substr(3), kTape},
                  kTape,
                  {"leader: reads 1,3 have 4 blank frames, read 2 has 3 blank frames: took 4 (2 of "
                   "3)"},
                  0},
        MergeCase{"leader_longest",
                  {kTape.substr(6), "00 00 00 " + kTape},
                  "00 00 00 " + kTape,
                  {"leader: read 1 has 2 blank frames, read 2 has 7 blank frames: took 7 (the "
                   "longest)"},
                  0},
        MergeCase{"fleck_in_the_leader",
                  {kLong, kFleck, kLong},
                  kLong,
                  {"frame 10 in the leader: reads 1,3 have 0x00, read 2 has 0x40: took 0x00 (2 of "
                   "3)"},
                  0},
        MergeCase{"fleck_in_a_longer_leader",
                  {kLong, kFleckLonger, kLong},
                  kLong,
                  {"leader: reads 1,3 have 20 blank frames, read 2 has 25 blank frames: took 20 (2 "
                   "of 3)",
                   "frame 10 in the leader: reads 1,3 have 0x00, read 2 has 0x40: took 0x00 (2 of "
                   "3)"},
                  0},
        MergeCase{
            "fleck_in_the_leader_of_two",
            {kFleck, kLong},
            kFleck,
            {"frame 10 in the leader: read 1 has 0x40, read 2 has 0x00: took 0x40 (undecided: "
             "read 1's)"},
            1},
        MergeCase{"torn_trailer_with_junk",
                  {kTape, kTape, kTape + " 00 5A 13"},
                  kTape,
                  {"trailer: reads 1,2 have 4 blank frames, read 3 has 5 blank frames: took 4 (2 "
                   "of 3)",
                   "frame 32 after the trailer: reads 1,2 have nothing, read 3 has 0x5a 0x13: took "
                   "nothing (2 of 3)"},
                  0},
        MergeCase{"junk_before_leader",
                  {"5A 01 " + kTape, kTape, kTape},
                  kTape,
                  {"frame 0 before the leader: read 1 has 0x5a 0x01, reads 2,3 have nothing: took "
                   "nothing (2 of 3)"},
                  0},
        // Read 2 was torn after the frame 95 of the body, and lost its trailer.
        MergeCase{"torn_body",
                  {kTape, kTape.substr(0, kTape.find(" 96"))},
                  kTape,
                  {"frames 25-27: read 1 has 0x96 0x97 0x98, read 2 has ended: took 0x96 0x97 0x98 "
                   "(only read 1 reaches here: a torn end)",
                   "trailer: read 1 has 4 blank frames, read 2 has 0 blank frames: took 4 (the "
                   "longest)"},
                  0}));

TEST(Merge, NoReadsAndOneRead) {
  EXPECT_EQ(merge_reads(std::vector<std::string_view>{}).tape, "");
  const std::string tape = tape_of(kBody);
  const MergedTape one = merge_reads(std::vector<std::string_view>{tape});
  EXPECT_EQ(to_hex(one.tape), to_hex(tape));
  EXPECT_TRUE(one.places.empty());
}

const std::string kData = TAPEWISE_TEST_DATA;
const std::string kExamples = TAPEWISE_EXAMPLES_DIR;

// Frame 800 of spacewar.rim is 0x81, the middle frame of a data word of
// block 5 (frames 739-939); 0x83 there breaks the block's checksum.
TEST(Merge, TwoReadsOfAProgramTapeAreDecidedByTheBlocksChecksum) {
  const std::string tape = read_file(kData + "/spacewar/spacewar.rim");
  ASSERT_EQ(static_cast<unsigned char>(tape[800]), 0x81);
  std::string damaged = tape;
  damaged[800] = static_cast<char>(0x83);
  const struct {
    std::vector<std::string> reads;
    const char* line;
  } cases[] = {
      {{tape, damaged},
       "frame 800: read 1 has 0x81, read 2 has 0x83: took 0x81 (the checksum of block 5 chose "
       "read 1's)"},
      {{damaged, tape},
       "frame 800: read 1 has 0x83, read 2 has 0x81: took 0x81 (the checksum of block 5 chose "
       "read 2's)"},
  };
  for (const auto& c : cases) {
    const MergedTape merged = merge_all(c.reads);
    EXPECT_TRUE(merged.tape == tape);
    EXPECT_EQ(lines_of(merged), std::vector<std::string>{c.line});
    EXPECT_TRUE(merged.decided());
  }
}

// A frame lost inside a block leaves the block's words out of step, and
// its checksum wrong, where the frame is put back it is right.
TEST(Merge, AFrameLostInABlockIsPutBackByItsChecksum) {
  const std::string tape = read_file(kData + "/spacewar/spacewar.rim");
  std::string lost = tape;
  lost.erase(1000, 1);  // block 6, frames 945-1145
  for (const auto& reads : {std::vector<std::string>{lost, tape}, std::vector{tape, lost}}) {
    const MergedTape merged = merge_all(reads);
    EXPECT_TRUE(merged.tape == tape);
    ASSERT_EQ(merged.places.size(), 1U);
    EXPECT_EQ(merged.places[0].decision, MergeDecision::kChecksum);
    EXPECT_EQ(merged.places[0].block, 6U);
  }
}

// dio B of block 5 misread as 320700 (frame 743, 0x83 made 0x87) has the
// reader take 500 words for the block, block 6 among them, where a frame
// (1000) is misread too: block 6 is found only once block 5 is settled.
TEST(Merge, ABlockHiddenByTheDamageBeforeItIsSettledOnceThatIs) {
  const std::string tape = read_file(kData + "/spacewar/spacewar.rim");
  ASSERT_EQ(static_cast<unsigned char>(tape[743]), 0x83);
  std::string damaged = tape;
  damaged[743] = static_cast<char>(0x87);
  damaged[1000] = static_cast<char>(tape[1000] ^ 0x01);
  const MergedTape merged = merge_all({damaged, tape});
  EXPECT_TRUE(merged.tape == tape);
  ASSERT_EQ(merged.places.size(), 2U);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(merged.places[k].decision, MergeDecision::kChecksum) << describe(merged.places[k]);
    EXPECT_EQ(merged.places[k].block, 5 + k);
    EXPECT_EQ(merged.places[k].chosen_read, 1U);
  }
}

// The read-in part has no checksum: two reads that disagree there stay
// undecided. Frame 18 of program.rim is 0x80, of the word 000203.
TEST(Merge, TwoReadsThatDisagreeInTheReadInPartAreUndecided) {
  const std::string tape = read_file(kExamples + "/program.rim");
  ASSERT_EQ(static_cast<unsigned char>(tape[20]), 0x80);
  std::string damaged = tape;
  damaged[20] = static_cast<char>(0x90);
  const MergedTape merged = merge_all({tape, damaged});
  EXPECT_TRUE(merged.tape == tape);
  EXPECT_EQ(lines_of(merged),
            std::vector<std::string>{
                "frame 20: read 1 has 0x80, read 2 has 0x90: took 0x80 (undecided: read 1's)"});
  EXPECT_EQ(merged.undecided, 1U);
}

// Damage, in one read, at a frame of the original's body.
enum class Damage { kFlip, kLose, kDouble };

// The tapes the random damage is done to: spacewar.rim, program.rim, and
// made ones with runs of equal frames and blanks inside.
std::vector<std::string> originals(std::mt19937& random) {
  std::vector<std::string> tapes = {read_file(kData + "/spacewar/spacewar.rim"),
                                    read_file(kExamples + "/program.rim")};
  for (int k = 0; k < 3; ++k) {
    std::string tape(20 + random() % 40, '\0');
    for (std::size_t n = 0; n < 400 + random() % 3000; ++n) {
      const unsigned pick = random() % 8;
      if (pick == 0) {
        tape.append(random() % 12, static_cast<char>(0x80 | (random() & 0x3F)));
      } else if (pick == 1) {
        tape.append(random() % 6, '\0');
      }
      tape += static_cast<char>(1 + random() % 255);
    }
    tape.append(20 + random() % 40, '\0');
    tapes.push_back(tape);
  }
  return tapes;
}

std::size_t leader_of(const std::string& tape) { return tape.find_first_not_of('\0'); }
std::size_t trailer_of(const std::string& tape) {
  return tape.size() - 1 - tape.find_last_not_of('\0');
}

// Three reads of the tape, each damaged at its own places, at least 40
// frames from any other read's, and one read's ends torn: its leader or
// trailer cut short and a few junk frames beyond.
std::vector<std::string> damaged_reads(const std::string& tape, std::mt19937& random) {
  const std::size_t body_from = leader_of(tape) + 20;
  const std::size_t body_to = tape.size() - trailer_of(tape) - 20;
  std::vector<std::size_t> places;
  for (std::size_t at = body_from; at + 40 < body_to; at += 40) places.push_back(at);
  std::shuffle(places.begin(), places.end(), random);
  places.resize(std::min<std::size_t>(places.size(), 2 + random() % 10));
  std::vector<std::string> reads(3, tape);
  // Each read's damage from the end backwards, so that earlier places stay put.
  std::vector<std::vector<std::size_t>> mine(3);
  for (const std::size_t at : places) mine[random() % 3].push_back(at + random() % 30);
  for (std::size_t r = 0; r < 3; ++r) {
    std::sort(mine[r].rbegin(), mine[r].rend());
    for (const std::size_t at : mine[r]) {
      switch (static_cast<Damage>(random() % 3)) {
        case Damage::kFlip:
          reads[r][at] = static_cast<char>(reads[r][at] ^ (1 << (random() % 8)));
          break;
        case Damage::kLose: reads[r].erase(at, 1); break;
        case Damage::kDouble: reads[r].insert(at, 1, reads[r][at]); break;
      }
    }
  }
  std::string& torn = reads[random() % 3];
  const std::string junk_after = {static_cast<char>(1 + random() % 255),
                                  static_cast<char>(random())};
  torn.resize(torn.size() - random() % (trailer_of(tape) + 1));
  torn += junk_after;
  torn.erase(0, random() % (leader_of(tape) - 3));
  torn.insert(0, 1, static_cast<char>(1 + random() % 255));
  return reads;
}

TEST(Merge, ReadsDamagedAtRandomPlacesGiveTheTapeBack) {
  std::mt19937 random(20270104);
  const std::vector<std::string> tapes = originals(random);
  for (int run = 0; run < 300; ++run) {
    const std::string& tape = tapes[static_cast<std::size_t>(run) % tapes.size()];
    const std::vector<std::string> reads = damaged_reads(tape, random);
    const MergedTape merged = merge_all(reads);
    std::string told;
    for (const MergePlace& place : merged.places) told += describe(place) + "\n";
    ASSERT_TRUE(merged.tape == tape)
        << "run " << run << ": merged " << merged.tape.size() << " frames of " << tape.size()
        << ", first differing at "
        << std::mismatch(tape.begin(), tape.end(), merged.tape.begin(), merged.tape.end()).first -
               tape.begin()
        << "\n"
        << told;
    ASSERT_TRUE(merged.decided()) << "run " << run << "\n" << told;
  }
}

}  // namespace
}  // namespace tapewise
