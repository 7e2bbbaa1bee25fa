// tapewise: several reads of one paper tape merged into the best copy.
//
// A tape reader misreads a frame now and then, drops one or reads one
// twice, and a torn end carries a few junk frames; read several times, the
// reads disagree in different places, and most of them are right in each.
//
//   read 1   00 00 81 82 83 00      the frames of each read, leader first
//   read 2   00 81 82 93 83 00 00   (read 2 read 0x93 where there was none)
//   read 3   00 00 81 92 83 00
//   merged   00 00 81 82 83 00      0x82 by 2 of 3, 0x93 left out by 2 of 3
//
// Each read is split into junk before its leader, the leader (blank
// frames, 0x00), the body, the trailer and junk after it. Leader and
// trailer vary in length from read to read and hold nothing: the length
// most reads have is taken, or where none is the most, the longest. The
// bodies are lined up against one of them, the reference (of the median
// length), within a band of a few frames either side, which finds each
// frame lost, doubled or misread and goes on in step after it; then every
// place where they disagree is voted on. Where two choices tie and the
// place lies in a block of a program tape, the one that makes the block's
// checksum right is taken; where nothing tells them apart, read 1's.
//
// This header needs C++17 or later; with C++20 merge_reads() takes a span.
#ifndef TAPEWISE_TAPE_MERGE_H
#define TAPEWISE_TAPE_MERGE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#if __cplusplus >= 202002L
#include <span>
#endif

#include "tapewise/tapewise.h"

namespace tapewise {

// Where on the tape a place is.
enum class MergeRegion : std::uint8_t {
  kBeforeLeader,  // junk before the leader
  kLeader,
  kBody,
  kTrailer,
  kAfterTrailer,  // junk after the trailer
  // A frame with holes inside the leader or the trailer (dust, or a frame
  // misread), with blank frames either side: kLeader and kTrailer are the
  // lengths, these the frames.
  kInLeader,
  kInTrailer,
};

// How a place was decided.
enum class MergeDecision : std::uint8_t {
  kMajority,     // more reads have what was taken than have anything else
  kChecksum,     // one choice alone makes its block's checksum right
  kOnlyOneRead,  // the other reads end before here: a torn end
  kLongest,      // leader or trailer: no length is the most, the longest taken
  kUndecided,    // nothing tells the choices apart: read 1's taken (the first that reaches)
};

// What one read has at a place.
enum class ReadHas : std::uint8_t {
  kFrames,   // frames (one, or where a read has frames the others lack, more)
  kNothing,  // no frame where another read has one: a frame lost, or not doubled
  kEnded,    // the read ended before here
};

// The ids that the bindings give these, at the index of each value, which
// stay as they are from one version to the next.
inline constexpr std::array<const char*, 7> kMergeRegionIds = {
    "before_leader", "leader", "body", "trailer", "after_trailer", "in_leader", "in_trailer"};
inline constexpr std::array<const char*, 5> kMergeDecisionIds = {
    "majority", "checksum", "only_one_read", "longest", "undecided"};
inline constexpr std::array<const char*, 3> kReadHasIds = {"frames", "nothing", "ended"};
static_assert(static_cast<std::size_t>(MergeRegion::kInTrailer) + 1 == kMergeRegionIds.size() &&
                  static_cast<std::size_t>(MergeDecision::kUndecided) + 1 ==
                      kMergeDecisionIds.size() &&
                  static_cast<std::size_t>(ReadHas::kEnded) + 1 == kReadHasIds.size(),
              "every kind has its id");

struct ReadAtPlace {
  ReadHas has = ReadHas::kFrames;
  std::string frames;  // empty unless kFrames; a leader's or trailer's blanks

  bool operator==(const ReadAtPlace& other) const {
    return has == other.has && frames == other.frames;
  }
};

// One place where the reads disagree.
struct MergePlace {
  MergeRegion region = MergeRegion::kBody;
  // The merged tape's frame where the frames taken begin; where nothing was
  // taken, the frame that follows the place.
  std::uint64_t frame = 0;
  std::vector<ReadAtPlace> reads;  // one for each read, in the order given
  std::string taken;               // empty where nothing was taken
  MergeDecision decision = MergeDecision::kMajority;
  // How many reads have what was taken, of how many that reach here.
  std::size_t agreeing = 0;
  std::size_t voting = 0;
  // kChecksum: the block (ProgramPart::number and program) whose checksum
  // chose, and the first read, from 0, that has what it chose.
  std::size_t block = 0;
  std::size_t program = 0;
  std::size_t chosen_read = 0;
};

struct MergedTape {
  std::string tape;
  std::vector<MergePlace> places;  // in the order of the merged tape
  std::size_t undecided = 0;       // places with MergeDecision::kUndecided
  std::size_t reference = 0;       // the read, from 0, the others were lined up against

  bool decided() const noexcept { return undecided == 0; }
};

// The best copy of the reads, and every place where they disagree. With no
// reads the tape is empty; with one it is that read.
TAPEWISE_API MergedTape merge_reads(const std::string_view* reads, std::size_t count);
inline MergedTape merge_reads(const std::vector<std::string_view>& reads) {
  return merge_reads(reads.data(), reads.size());
}
#if __cplusplus >= 202002L
inline MergedTape merge_reads(std::span<const std::string_view> reads) {
  return merge_reads(reads.data(), reads.size());
}
#endif

// The place in one line, reads counted from 1:
//   "frame 1234: reads 1,3 have 0x9a, read 2 has 0x9b: took 0x9a (2 of 3)"
//   "frame 80: read 2 has 0x93, reads 1,3 have nothing: took nothing (2 of 3)"
//   "frame 512: read 1 has 0x9a, read 2 has 0x9b: took 0x9a (undecided: read 1's)"
//   "leader: reads 1,3 have 120 blank frames, read 2 has 96: took 120 (2 of 3)"
//   "frame 95 in the leader: read 1 has 0x40, read 2 has 0x00: took 0x40 (undecided: read 1's)"
TAPEWISE_API std::string describe(const MergePlace& place);

}  // namespace tapewise

#endif  // TAPEWISE_TAPE_MERGE_H
