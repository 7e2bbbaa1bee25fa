// Where one frame was lost or doubled inside a block, found from the
// block's checksum: a frame lost shifts every later word's frames by one,
// so the words after it read in step again when one frame is added, and
// the block's sum then matches its checksum only if the frame is added in
// the word it was lost from. A doubled frame is one too many, the same
// frame twice.
//
//   dio 200, dio 202, 123456, 000001 and the checksum 640403 with the 34 of
//   123456 lost: 9A 82 80 9A 82 82 8A 9C AE ... reads 8A AE 80 ... until
//   the 34 is put back between 8A and AE.
#ifndef TAPEWISE_PROGRAM_RESYNC_H
#define TAPEWISE_PROGRAM_RESYNC_H

#include <cstddef>
#include <cstdint>

namespace tapewise {

// A block as the reader took it in step with its start: its dio words, its
// data words, and the frames (six bits each) from its checksum word's first
// on, which after a frame lost or doubled begin one frame early or late.
struct HeldBlock {
  std::uint32_t dio_a = 0;
  std::uint32_t dio_b = 0;
  const std::uint32_t* words = nullptr;  // B - A of them
  std::uint32_t size = 0;
  const unsigned char* after = nullptr;  // the checksum word's frames, then the next
  std::size_t after_size = 0;
};

enum class Slip : std::uint8_t { kMissing, kDoubled };

// Where the frame went: in which word (0 for the first data word, size for
// the checksum), at which of its frames (0 to 2 for a missing frame, where
// it belongs; 0 to 3 for a doubled one, the first of the two), and the
// word as it was punched. last is the last word where the sum is matched
// as well: where it is not word, the place is only known to lie between.
struct SlipFound {
  bool found = false;
  std::uint32_t word = 0;
  unsigned place = 0;
  std::uint32_t value = 0;
  std::uint32_t last = 0;
};

// How many of the frames after the checksum word's first each slip needs:
// a doubled frame's block ends one frame later.
inline constexpr std::size_t kSlipFramesNeeded = 4;

// The place among two frames a, b (six bits each) where a third put in
// gives word: 0 before a, 1 between, 2 after b; or 3 where none does.
unsigned missing_place(std::uint32_t word, unsigned a, unsigned b);

// A block whose dio A or dio B lost a frame or has one doubled: the frames
// from its dio A's first, f[0] to f[6], and the word read at the slip's
// alignment m words after the dio words as its checksum, prefix the sum
// (modulo 777777) of the m words before it. Found, the dio word hit (0 for
// dio A, 1 for dio B), the place of the frame in it as SlipFound's, and
// both dio words as punched.
struct HeaderSlip {
  bool found = false;
  unsigned word = 0;
  unsigned place = 0;
  std::uint32_t dio_a = 0;
  std::uint32_t dio_b = 0;
};
HeaderSlip find_header_slip(const unsigned char* f, Slip slip, std::uint32_t m,
                            std::uint64_t prefix, std::uint32_t checksum);

// The place of a doubled frame that is the one before the word's first:
// the last of the word before, or of the block's dio B.
inline constexpr unsigned kDoubledBefore = 5;

// The frame lost or doubled that makes the block's sum match its
// checksum, the first such from the block's start. after_size must be at
// least kSlipFramesNeeded.
SlipFound find_slip(const HeldBlock& block, Slip slip);

// The word k of the block (size for the checksum) as it reads after the
// slip found: a word after the slip is made of frames one on or one back.
std::uint32_t word_after_slip(const HeldBlock& block, Slip slip, std::uint32_t k);

}  // namespace tapewise

#endif  // TAPEWISE_PROGRAM_RESYNC_H
