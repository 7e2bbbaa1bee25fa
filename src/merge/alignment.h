// One read's body lined up against the reference's: where it has another
// frame, lacks one, or has frames the reference lacks. The reads are mostly
// equal, so the walk runs along equal frames eight at a time and stops only
// where they differ; there it tries every way back into step within a band
// of kBand frames either side, the cheapest first, and takes the one whose
// frames then agree the furthest.
//
//   reference  81 82 83 84 85 ...     read  81 83 84 85 ...
//   82 is lost: kMissing at column 1, and the read is in step again
#ifndef TAPEWISE_MERGE_ALIGNMENT_H
#define TAPEWISE_MERGE_ALIGNMENT_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tapewise::merge {

// How far either way a read may be out of step and be brought back.
inline constexpr std::size_t kBand = 8;
// How many frames must agree after a way back into step for it to count,
// unless both bodies end there.
inline constexpr std::size_t kInStep = 16;

enum class EditKind : std::uint8_t {
  kExtra,        // frames the reference lacks, before column at
  kSubstituted,  // another frame at column at
  kMissing,      // nothing at column at
};

struct Edit {
  std::size_t at = 0;  // the reference's column
  EditKind kind = EditKind::kSubstituted;
  unsigned char frame = 0;     // kSubstituted
  std::size_t extra_from = 0;  // kExtra: the read's frames [extra_from, extra_from + extra_size)
  std::size_t extra_size = 0;
};

struct Alignment {
  // In the order of the columns; a column's kExtra before its other edit.
  std::vector<Edit> edits;
  // The read reaches columns [0, end): where it ended or fell out of step
  // for good, torn, the rest of the reference is not its to vote on. Frames
  // of a read that fell out of step are kExtra at end.
  std::size_t end = 0;
};

Alignment align(std::string_view reference, std::string_view read);

// How many frames from the start of a and b are equal.
std::size_t equal_run(const unsigned char* a, const unsigned char* b, std::size_t size);

}  // namespace tapewise::merge

#endif  // TAPEWISE_MERGE_ALIGNMENT_H
